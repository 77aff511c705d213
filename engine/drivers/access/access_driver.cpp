// Access / Jet databases (.mdb, .accdb), read through libmdb.
//
// FORMAT (the part this file checks itself before libmdb sees the file)
//
//   Off   Size  Meaning
//   0x00  4     00 01 00 00: page type 0 (database definition page), then 1
//   0x04  16    "Standard Jet DB" + 00 (Jet 3, Jet 4) or "Standard ACE DB" + 00
//   0x14  1     format: 0 Jet 3 (2048-byte pages); 1 Jet 4; 2..6 ACE (4096-byte pages)
//
//   The file is made of whole pages: any other size means it was cut off.
//
// A database holds many tables; only user tables are published. The tables
// are read by libmdb in veltrano-mdb-reader (mdb_reader/, where the column
// layouts are drawn), which sends them back over a pipe
// (mdb_reader_protocol.h).
//
// Text: a Jet 3 database names the code page of its text; the reader hands
// its bytes over, and they are read here in that code page, or in the one
// the user asks for, or guessed (text_code_page.h); memo text too, when its
// contents are asked for. Jet 4 and ACE keep text
// in Unicode, which no code page changes: a request for one is noted as not
// followed.
//
// Why a program of its own: libmdb trusts the file. A cut-off copy of a real
// database sent its catalog reader into an endless loop, so libmdb never
// runs in this process: a crash, an abort or a stall of the reader becomes
// an engine error here, and libmdb's messages on stderr go nowhere.
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <optional>

#include "engine/byte_reader.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/drivers/drivers.h"
#include "engine/drivers/access/helper_process.h"
#include "engine/drivers/access/mdb_reader_protocol.h"
#include "engine/drivers/access/value_stream.h"
#include "engine/engine_error.h"
#include "engine/mapped_file.h"

namespace engine {

namespace {

using mdb_reader::Reply;

constexpr std::size_t kSignatureOffset = 4;
constexpr std::string_view kJetSignature{"Standard Jet DB\0", 16};
constexpr std::string_view kAceSignature{"Standard ACE DB\0", 16};
constexpr std::size_t kFormatOffset = 0x14;
constexpr std::uint8_t kFormatJet3 = 0;
constexpr std::uint8_t kLastKnownFormat = 6;
constexpr std::size_t kJet3PageSize = 2048;
constexpr std::size_t kJet4PageSize = 4096;
constexpr std::size_t kHeaderSize = kFormatOffset + 1;

// Read when a Jet 3 database names no code page: the Western one, which
// Access writes most.
constexpr int kJet3DefaultCodePage = 1252;
// The first rows, up to a bound of bytes, are the evidence for the code page.
constexpr std::size_t kCodePageSampleRows = 10000;
constexpr std::size_t kCodePageSampleBytes = 256 * 1024;

// A working libmdb call never goes this long without a row to show for it.
constexpr std::chrono::milliseconds kStallLimit{10000};

// ---- the checks done before libmdb sees the file ----------------------------

bool hasAccessSignature(Bytes head) {
    if (head.size() < kHeaderSize) return false;
    if (head[0] != 0x00 || head[1] != 0x01 || head[2] != 0x00 || head[3] != 0x00) return false;
    const std::string_view signature(reinterpret_cast<const char*>(head.data()) + kSignatureOffset,
                                     kJetSignature.size());
    return signature == kJetSignature || signature == kAceSignature;
}

// Checks the file and returns its format byte.
std::uint8_t checkDatabaseFile(const MappedFile& file) {
    const std::string& path = file.path();
    const Bytes head = file.bytes();
    if (!hasAccessSignature(head)) throwEngineError(EngineStatus::NotATable, "The file is not an Access database.", path);
    const std::uint8_t format = head[kFormatOffset];
    if (format > kLastKnownFormat)
        throwEngineError(EngineStatus::Unsupported, "The Access database has a format this engine does not read.", path);
    const std::uint64_t size = file.size();
    const std::size_t pageSize = format == kFormatJet3 ? kJet3PageSize : kJet4PageSize;
    if (size < pageSize || size % pageSize != 0) tableDamaged("file size (not a whole number of pages)", path);
    return format;
}

// The product that writes format byte `format`. Jet 4 and later keep text as
// UTF-16 whatever the database's code page says.
TableFacts accessTableFacts(std::uint8_t format) {
    static constexpr const char* kProducts[] = {"Access 97", "Access 2000", "Access 2007", "Access 2010",
                                                nullptr,     "Access 2016", "Access 2019"};
    TableFacts facts;
    const char* product = format < std::size(kProducts) ? kProducts[format] : nullptr;
    facts.format = product ? std::string(product) + " table" : "Access (format " + std::to_string(format) + ") table";
    if (format != kFormatJet3) {
        facts.codePage = "UTF-16";
        facts.codePageSource = CodePageSource::Format;
    }
    return facts;
}

// The reader's answer about `path`: the table list, or the table named
// `table`. A refusal stays in the answer; a crash or a stall becomes an
// engine error naming the file.
std::string askReader(const MappedFile& database, const std::optional<std::string>& table) {
    checkDatabaseFile(database);
    const std::string& path = database.path();
    const std::string reader = locateHelper(mdb_reader::kProgramName, path);
    std::vector<std::string> arguments{std::to_string(::getpid()), path};
    if (table) arguments.push_back(*table);
    HelperResult result = runHelper(reader, arguments, kStallLimit, path);
    if (result.outcome == HelperResult::Outcome::Stalled)
        tableDamaged("database (reading it did not come to an end)", path);
    if (result.outcome == HelperResult::Outcome::Failed) tableDamaged("database (reading it failed)", path);
    return std::move(result.output);
}

[[noreturn]] void throwRefusal(ValueStreamReader& r, const std::string& path) {
    const auto status = static_cast<EngineStatus>(r.u16());
    throwEngineError(status, r.str(), path);
}

class AccessDriver : public TableDriver {
public:
    AccessDriver(std::string path, std::string stream, TableFacts facts)
        : path_(std::move(path)), stream_(std::move(stream)), facts_(std::move(facts)) {
        ValueStreamReader r(stream_, path_);
        bool ended = false;
        while (!ended && !r.atEnd()) {
            switch (static_cast<Reply>(r.u8())) {
            case Reply::Refusal: throwRefusal(r, path_);
            case Reply::Fields: readFieldList(r); break;
            case Reply::Row:
                rowOffsets_.push_back(r.position());
                for (std::size_t i = 0; i < fields_.size(); ++i) r.value(scratch_);
                break;
            case Reply::End: ended = true; break;
            default: tableDamaged("database reader output", path_);
            }
        }
        if (!ended) tableDamaged("database reader output", path_);
        row_.resize(fields_.size());
        if (rawText_) {
            CodePageSource source = CodePageSource::Unknown;
            text_ = &chooseTextCodePage(labelledCodePage_, kJet3DefaultCodePage,
                                        [&](CodePageGuess& guess) { sampleText(guess); }, path_, &source);
            describeCodePage(facts_, *text_, source);
        } else
            noteTextCodePageRequestNotFollowed("an Access database of version 2000 or later keeps its text in Unicode");
        decoded_.resize(fields_.size());
    }

    const std::vector<FieldDef>& fields() const override { return fields_; }
    std::vector<LeftOutField> leftOutFields() const override { return leftOut_; }
    std::vector<std::string> files() const override { return {path_}; }
    bool first() override {
        current_ = 0;
        return loadRow();
    }
    bool next() override {
        ++current_;
        return loadRow();
    }
    void read(std::size_t index, Value& out) override { out = row_[index]; }
    bool readContents(std::size_t index, std::string& out) override {
        const Value& value = row_[index];
        if (value.isNull()) return false;
        if (rawText_ && isTextMemoKind(fields_[index].type))
            text_->appendUtf8(out, value.text);
        else
            out.assign(value.text);
        return true;
    }
    std::optional<std::uint64_t> recordCountHint() const override { return rowOffsets_.size(); }
    TableFacts facts() const override { return facts_; }

private:
    void readFieldList(ValueStreamReader& r) {
        const std::uint32_t count = r.u32();
        for (std::uint32_t i = 0; i < count; ++i) {
            FieldDef def;
            def.name = std::string(r.str());
            def.type = static_cast<TFieldType>(r.u8());
            fields_.push_back(std::move(def));
        }
        rawText_ = r.u8() != 0;
        labelledCodePage_ = r.u16();
        for (std::uint32_t left = r.u32(); left > 0; --left) {
            LeftOutField field;
            field.name = std::string(r.str());
            field.reason = std::string(r.str());
            leftOut_.push_back(std::move(field));
        }
    }

    bool isRawText(std::size_t field) const { return rawText_ && fields_[field].type == ftString; }

    void sampleText(CodePageGuess& guess) const {
        std::size_t sampled = 0;
        Value value;
        for (std::size_t row = 0; row < rowOffsets_.size() && row < kCodePageSampleRows; ++row) {
            ValueStreamReader r(stream_, path_);
            r.seek(rowOffsets_[row]);
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                r.value(value);
                if (!isRawText(i) || value.isNull()) continue;
                guess.add(value.text);
                sampled += value.text.size();
            }
            if (sampled >= kCodePageSampleBytes) return;
        }
    }

    bool loadRow() {
        if (current_ >= rowOffsets_.size()) return false;
        ValueStreamReader r(stream_, path_);
        r.seek(rowOffsets_[current_]);
        for (std::size_t i = 0; i < row_.size(); ++i) {
            Value& v = row_[i];
            r.value(v);
            if (!isRawText(i) || v.isNull()) continue;
            decoded_[i].clear();
            text_->appendUtf8(decoded_[i], v.text);
            v.setText(decoded_[i]);
        }
        return true;
    }

    std::string path_;
    std::string stream_;  // the child's stream; text values point into it
    TableFacts facts_;
    std::vector<FieldDef> fields_;
    std::vector<LeftOutField> leftOut_;
    std::vector<std::size_t> rowOffsets_;
    std::vector<Value> row_;
    bool rawText_ = false;          // text values are bytes in a code page (Jet 3)
    int labelledCodePage_ = 0;      // the one the database names; 0 for none
    const CodePage* text_ = nullptr;  // the one they are read in
    std::vector<std::string> decoded_;  // each raw text field's value in UTF-8
    Value scratch_;
    std::size_t current_ = 0;
};

}  // namespace

bool isAccessDatabase(Bytes head) { return hasAccessSignature(head); }

std::vector<std::string> listAccessTables(const MappedFile& database) {
    const std::string& path = database.path();
    const std::string stream = askReader(database, std::nullopt);
    ValueStreamReader r(stream, path);
    const auto reply = static_cast<Reply>(r.u8());
    if (reply == Reply::Refusal) throwRefusal(r, path);
    if (reply != Reply::TableList) tableDamaged("database reader output", path);
    std::vector<std::string> names;
    for (std::uint32_t count = r.u32(); count > 0; --count) names.emplace_back(r.str());
    return names;
}

std::unique_ptr<TableDriver> makeAccessDriver(const MappedFile& database, const std::string& tableName) {
    std::string stream = askReader(database, tableName);
    const TableFacts facts = accessTableFacts(checkDatabaseFile(database));
    return std::make_unique<AccessDriver>(database.path(), std::move(stream), facts);
}

}  // namespace engine
