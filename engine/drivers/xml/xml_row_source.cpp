#include "engine/drivers/xml/xml_row_source.h"

#include <system_error>
#include <utility>

#include "engine/table_walk.h"

namespace engine {

namespace {

// Parsed batches that may wait for the walk: the memory ahead stays a few
// pieces' worth.
constexpr std::size_t kMostReady = 3;
// A smaller document is parsed on the walk's thread: a thread of its own
// would cost more than it saves.
constexpr std::size_t kLeastBytesAhead = std::size_t{4} << 20;
constexpr std::size_t kRowPieceBytes = std::size_t{1} << 20;

// Rows are parsed alone (XmlTableParser::parseRows) only in a document
// large enough for it to count.
constexpr std::size_t kLeastBytesAlone = 2 * kRowPieceBytes;

// Where the piece of rows starting at `from` ends: before the first '<'
// from about kRowPieceBytes on, or at the end.
std::size_t rowPieceEnd(std::string_view bytes, std::size_t from) {
    if (bytes.size() - from <= kRowPieceBytes) return bytes.size();
    const std::size_t open = bytes.find('<', from + kRowPieceBytes);
    return open == std::string_view::npos ? bytes.size() : open;
}

}  // namespace

XmlRowSource::XmlRowSource(const std::string& path, const MappedFile& file, const CodePage* convertFrom,
                           SalvageLog* salvage)
    : path_(path), file_(file), salvage_(salvage) {
    parser_.emplace(path, convertFrom ? "UTF-8" : nullptr, XmlTableParser::Rows::Values);
    pieces_.emplace(file, convertFrom);
    // Rows alone are in UTF-8 as the file stands: not converted, not UTF-16.
    const std::string_view bytes = xml_document::textOf(file);
    parser_->rowsAlone = !convertFrom && bytes.size() >= kLeastBytesAlone && bytes[0] != 0 && bytes[1] != 0 &&
                         !xml_document::startsWithByteOrderMark(bytes);
    ahead_ = file.size() >= kLeastBytesAhead && PartsPlan::forThisMachine().threads >= 2;
}

XmlRowSource::~XmlRowSource() {
    if (!parsing_.joinable()) return;
    {
        std::lock_guard hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    parsing_.join();
}

bool XmlRowSource::parseRowsAlone(XmlRows& rows) {
    const std::string_view bytes = xml_document::textOf(file_);
    if (!rowsPassed_) rowsPassed_.emplace(file_, *rowsAt_);
    while (rows.size() == 0 && *rowsAt_ < bytes.size()) {
        const std::size_t end = rowPieceEnd(bytes, *rowsAt_);
        const std::string_view piece = bytes.substr(*rowsAt_, end - *rowsAt_);
        if (!file_.readChecked([&] { return parser_->parseRows(piece, end == bytes.size()); })) {
            // Parsed whole again, from the start, the rows taken passed over.
            parser_.emplace(path_, nullptr, XmlTableParser::Rows::Values);
            parser_->skipRows = rowsAloneParsed_;
            pieces_.emplace(file_, nullptr);
            rowsAt_.reset();
            return false;
        }
        rowsAloneParsed_ = parser_->rowsParsed;
        rowsPassed_->passed(*rowsAt_);
        rowsAt_ = end;
        std::swap(rows, parser_->rows);
        parser_->rows.clear();
    }
    if (*rowsAt_ == bytes.size()) rowsPassed_->ended(bytes.size());
    return true;
}

bool XmlRowSource::parseNext(XmlRows& rows) {
    rows.clear();
    while (rows.size() == 0) {
        if (parser_->rowsAlone && parser_->done() && parser_->rowsStart()) {
            parser_->rowsAlone = false;
            rowsAt_ = parser_->rowsStart();
        }
        if (rowsAt_) {
            if (!parseRowsAlone(rows)) continue;
            return rows.size() > 0;
        }
        std::string_view piece;
        bool last = false;
        if (parser_->done() || !pieces_->next(piece, last)) return false;
        const XmlTableParser::Result result = file_.readChecked([&] { return parser_->parse(piece, last); });
        // A document cut short or broken inside: salvage publishes the rows
        // before the fault, which expat reported whole, and nothing after.
        if (result != XmlTableParser::Result::Parsed)
            damagedButSalvageable(salvage_, EngineStatus::DamagedData, parser_->problem(),
                                  parser_->rowsParsed == 0
                                      ? std::string("No row comes before it.")
                                      : "Published what the file's first " + std::to_string(parser_->rowsParsed) +
                                            " rows hold; the rest of the file was not read.",
                                  path_, Loss{0, true, {{parser_->faultByte(), file_.size()}}});
        std::swap(rows, parser_->rows);
        parser_->rows.clear();
    }
    return true;
}

void XmlRowSource::parseAhead() {
    try {
        for (;;) {
            XmlRows rows;
            {
                std::unique_lock hold(lock_);
                changed_.wait(hold, [&] { return stop_ || ready_.size() < kMostReady; });
                if (stop_) return;
                if (!spare_.empty()) {
                    rows = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            const bool more = parseNext(rows);
            {
                std::lock_guard hold(lock_);
                if (more) ready_.push_back(std::move(rows));
                else ended_ = true;
            }
            changed_.notify_all();
            if (!more) return;
        }
    } catch (...) {
        {
            std::lock_guard hold(lock_);
            failure_ = std::current_exception();
            ended_ = true;
        }
        changed_.notify_all();
    }
}

bool XmlRowSource::next(XmlRows& rows) {
    // The first rows are parsed here: a walk that goes no further (the
    // table's own first record, read as it opens) costs no more than them.
    if (ahead_ && taken_++ == 1) {
        try {
            parsing_ = std::thread([this] { parseAhead(); });
        } catch (const std::system_error&) {
            // Parsed on the walk's thread, then.
        }
    }
    bool more = false;
    if (!parsing_.joinable()) {
        more = parseNext(rows);
    } else {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [&] { return !ready_.empty() || ended_; });
        if (!ready_.empty()) {
            spare_.push_back(std::move(rows));
            rows = std::move(ready_.front());
            ready_.pop_front();
            more = true;
        } else if (failure_) {
            std::rethrow_exception(failure_);
        }
        hold.unlock();
        changed_.notify_all();
    }
    if (more) return true;
    // The parse has ended (its thread is done with the parser).
    if (!reported_) {
        reported_ = true;
        parser_->finish(true, salvage_);
    }
    return false;
}

}  // namespace engine
