// Access / Jet databases (.mdb, .accdb), read through libmdb.
//
// FORMAT (the part this file checks itself before libmdb sees the file;
// database_header.cpp draws the rest of the first page)
//
//   Off   Size  Meaning
//   0x00  4     00 01 00 00: page type 0 (database definition page), then 1
//   0x04  16    "Standard Jet DB" + 00 (Jet 3, Jet 4) or "Standard ACE DB" + 00
//   0x14  1     format: 0 Jet 3 (2048-byte pages); 1 Jet 4; 2..6 ACE (4096-byte pages)
//
//   The file is made of whole pages: any other size means it was cut off.
//
// Passwords: an encrypted ACE database opens only with its password, which
// makes the key of its pages (office_encryption.h); the reader is handed the
// key and decrypts the pages as libmdb reads them, so no decrypted copy of
// the file is ever made. A Jet database's password keys nothing (Jet 3 and
// Jet 4 encrypt their pages with a key the file holds, which libmdb undoes),
// so such a database opens without it, as it always did; a password given
// for the run is checked against it, and a wrong one refused, as Access
// would.
//
// A database holds many tables; only user tables are published. The tables
// are read by libmdb in veltrano-mdb-reader (the top-level mdb_reader/
// folder, where the column layouts are drawn), which sends them back over a socket
// (mdb_reader_protocol.h). One reader serves a database file for as long
// as the file is in use: its listing and then each of its tables
// (database_readers.h).
//
// Text: a Jet 3 database names the code page of its text; the reader hands
// its bytes over, and they are read here in that code page, or in the one
// the user asks for, or guessed (text_code_page.h); memo text too, when its
// contents are asked for. Jet 4 and ACE keep text in Unicode, which no code
// page changes: a request for one is noted as not followed.
//
// Why a program of its own: libmdb trusts the file. A cut-off copy of a real
// database sent its catalog reader into an endless loop, so libmdb never
// runs in this process: a crash, an abort or a stall of the reader becomes
// an engine error here, and libmdb's messages on stderr go nowhere.
#include <iterator>
#include <optional>

#include "common/hex_byte.h"
#include "common/secret.h"
#include "engine/byte_reader.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/drivers/drivers.h"
#include "engine/drivers/access/database_header.h"
#include "engine/drivers/access/database_readers.h"
#include "engine/drivers/access/mdb_reader_protocol.h"
#include "engine/drivers/access/office_encryption.h"
#include "engine/drivers/access/reader_connection.h"
#include "engine/drivers/access/value_stream.h"
#include "engine/engine_error.h"
#include "engine/mapped_file.h"
#include "engine/salvage.h"
#include "engine/table_file.h"

namespace engine {

namespace {

using mdb_reader::Reply;

constexpr std::size_t kSignatureOffset = 4;
constexpr std::string_view kJetSignature{"Standard Jet DB\0", 16};
constexpr std::string_view kAceSignature{"Standard ACE DB\0", 16};
constexpr std::size_t kFormatOffset = 0x14;
using access::kFormatJet3;
constexpr std::uint8_t kLastKnownFormat = 6;
constexpr std::size_t kJet3PageSize = 2048;
constexpr std::size_t kJet4PageSize = 4096;
constexpr std::size_t kHeaderSize = kFormatOffset + 1;
constexpr std::uint8_t kSingleType = 0x06;

// Read when a Jet 3 database names no code page: the Western one, which
// Access writes most.
constexpr int kJet3DefaultCodePage = 1252;
// The first rows, up to a bound of bytes, are the evidence for the code page.
constexpr std::size_t kCodePageSampleRows = 10000;
constexpr std::size_t kCodePageSampleBytes = 256 * 1024;

// While they are, at most this much of the rows is held.
constexpr std::size_t kSampleMemory = 16 * 1024 * 1024;

// ---- the checks done before libmdb sees the file ----------------------------

bool hasAccessSignature(Bytes head) {
    if (head.size() < kHeaderSize) return false;
    if (head[0] != 0x00 || head[1] != 0x01 || head[2] != 0x00 || head[3] != 0x00) return false;
    const std::string_view signature(reinterpret_cast<const char*>(head.data()) + kSignatureOffset,
                                     kJetSignature.size());
    return signature == kJetSignature || signature == kAceSignature;
}

// With salvage (`salvage` not null), a file cut inside a page is read for
// its whole pages: the reader publishes no row of the page cut short, and
// the count of each table's rows tells what that lost.
void checkDatabaseFile(const MappedFile& file, SalvageLog* salvage) {
    const std::string& path = file.path();
    const Bytes head = file.bytes();
    if (!hasAccessSignature(head)) throwEngineError(EngineStatus::NotATable, "The file is not an Access database.", path);
    const std::uint8_t format = head[kFormatOffset];
    if (format > kLastKnownFormat)
        throwEngineError(EngineStatus::Unsupported, "The Access database has a format this engine does not read.", path);
    const std::uint64_t size = file.size();
    const std::size_t pageSize = format == kFormatJet3 ? kJet3PageSize : kJet4PageSize;
    if (size < pageSize) tableDamaged("file size (not a whole number of pages)", path);
    if (size % pageSize != 0)
        damagedButSalvageable(salvage, EngineStatus::DamagedData, damageText("file size (not a whole number of pages)"),
                              "Read its " + std::to_string(size / pageSize) + " whole pages.", path,
                              Loss{0, false, {{size - size % pageSize, size}}});
}

// Whether the database password of `header` is `given`.
bool isDatabasePassword(const access::DatabaseHeader& header, std::string_view given) {
    if (header.format != kFormatJet3) {
        std::string bytes = access::utf16Password(given, given.size());
        const bool same = bytes == header.password;
        vel::wipe(bytes.data(), bytes.size());
        return same;
    }
    const CodePage* codePage = CodePage::find(header.codePage);
    if (!codePage) codePage = CodePage::find(kJet3DefaultCodePage);
    std::string text = codePage->toUtf8(header.password);
    const bool same = text == given;
    vel::wipe(text.data(), text.size());
    return same;
}

// Checks the database `file` against the run's `password` (null: none);
// the key of its pages when they are encrypted with it, else null.
std::shared_ptr<const access::PageKey> unlockDatabase(const MappedFile& file, const vel::Secret* password) {
    const std::string& path = file.path();
    access::DatabaseHeader header = access::readDatabaseHeader(file.bytes(), path);
    const bool given = password != nullptr && !password->empty();
    if (header.isAce() && header.encodingKey != 0) {
        if (!given)
            throwEngineError(EngineStatus::NeedsPassword,
                             "The Access database needs a password: it is encrypted (" +
                                 access::encryptionName(header.encryption) + ").",
                             path);
        return access::unlockPages(header.encryption, header.encodingKey, password->reveal(), path);
    }
    const bool wrong = given && !header.password.empty() && !isDatabasePassword(header, password->reveal());
    vel::wipe(header.password.data(), header.password.size());
    if (wrong)
        throwEngineError(EngineStatus::WrongPassword,
                         "The password given does not open the Access database: it has a database password.", path);
    return nullptr;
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

// The readers of the database `file`, kept with it; its header and
// password checked before any is started.
std::shared_ptr<DatabaseReaders> readersOf(const TableFile& file) {
    const std::shared_ptr<const MappedFile> database = file.mapping();
    SalvageLog damage;
    checkDatabaseFile(*database, file.options().salvage ? &damage : nullptr);
    std::shared_ptr<DatabaseReaders> readers = file.formatState<DatabaseReaders>([&] {
        return std::make_shared<DatabaseReaders>(database->path(), database->size(),
                                                 unlockDatabase(*database, file.options().password.get()));
    });
    readers->noteDatabaseDamage(damage);
    return readers;
}

[[noreturn]] void throwRefusal(std::string_view payload, const std::string& path) {
    ValueStreamReader r(payload, path);
    const auto status = static_cast<EngineStatus>(r.u16());
    throwEngineError(status, r.str(), path);
}

// The message of the answer that should come next, of `kind`; a refusal
// becomes the engine error it carries.
std::string_view expectReply(ReaderConnection& reader, Reply kind, const std::string& path) {
    const ReaderConnection::Message message = reader.receive();
    if (message.kind == Reply::Refusal) throwRefusal(message.payload, path);
    if (message.kind != kind) tableDamaged("database reader output", path);
    return message.payload;
}

// Streams one table from a reader: the rows come as the walk asks for them,
// so only one row is held at a time (and, while the code page of a Jet 3
// database's text is guessed, the rows that are the evidence). The reader
// goes back to the database's other tables at the table's end.
class AccessTableStream {
public:
    AccessTableStream(std::shared_ptr<DatabaseReaders> readers, std::string path, std::string table, TableFacts facts,
                      const TextCodePageRequest& request, bool salvage)
        : readers_(std::move(readers)), path_(std::move(path)), table_(std::move(table)), facts_(std::move(facts)),
          salvage_(salvage) {
        requestTable();
        row_.resize(fields_.size());
        if (rawText_) {
            CodePageSource source = CodePageSource::Unknown;
            text_ = &chooseTextCodePage(request, textNotes_, labelledCodePage_, kJet3DefaultCodePage,
                                        [&](CodePageGuess& guess) { sampleText(guess); }, path_, &source);
            describeCodePage(facts_, *text_, source);
        } else
            noteTextCodePageRequestNotFollowed(request, textNotes_,
                                               "an Access database of version 2000 or later keeps its text in Unicode");
        decoded_.resize(fields_.size());
    }

    const std::vector<FieldDef>& fields() const { return fields_; }
    const std::vector<LeftOutField>& leftOutFields() const { return leftOut_; }
    const std::string& path() const { return path_; }
    bool first() {
        // Still at the first row (the table opened, then a walk starts):
        // the row is at hand, and the reader goes on serving it.
        if (walked_ && loaded_ == 1) return true;
        // A second walk asks for the table again.
        if (walked_) {
            sample_.clear();
            nextSampled_ = 0;
            requestTable();
        }
        walked_ = true;
        loaded_ = 0;
        return loadRow();
    }
    bool next() { return loadRow(); }
    void read(std::size_t index, Value& out) const { out = row_[index]; }
    bool readContents(std::size_t index, std::string& out) const {
        const Value& value = row_[index];
        if (value.isNull()) return false;
        if (rawText_ && isTextMemoKind(fields_[index].type))
            text_->appendUtf8(out, value.text);
        else
            out.assign(value.text);
        return true;
    }
    // Once a walk has read the table's end: rows beyond the count of the
    // table definition, which was stale.
    const std::vector<std::string>& textNotes() const { return textNotes_; }
    std::vector<std::string> walkNotes() const {
        if (reader_ || loaded_ <= records_) return {};
        return {"its table definition counts " + std::to_string(records_) + " records, but its data pages hold " +
                std::to_string(loaded_) + ": the count was stale; all " + std::to_string(loaded_) + " are published."};
    }
    std::uint64_t records() const { return records_; }
    const TableFacts& facts() const { return facts_; }
    // With salvage: what the database's opening stepped around, and then
    // what this walk did.
    SalvageLog openingNotes() const { return readers_->databaseDamage(); }
    SalvageLog salvageNotes() const {
        SalvageLog notes = openingNotes();
        notes.append(walkDamage_);
        return notes;
    }

private:
    // Asks a reader for the table and reads its fields.
    void requestTable() {
        reader_ = readers_->acquire();
        reader_->request(mdb_reader::Request::ReadTable, table_);
        ValueStreamReader r(expectReply(*reader_, Reply::Fields, path_), path_);
        fields_.clear();
        leftOut_.clear();
        const std::uint32_t count = r.u32();
        for (std::uint32_t i = 0; i < count; ++i) {
            FieldDef def;
            def.name = std::string(r.str());
            def.type = static_cast<TFieldType>(r.u8());
            const std::uint8_t type = r.u8();
            def.typeCode = vel::hexByte(type);
            def.singlePrecision = type == kSingleType;
            def.width = r.u16();
            const std::uint8_t scale = r.u8();
            if (def.type == ftBCD) def.decimals = scale;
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
        records_ = r.u64();
        if (!r.atEnd()) tableDamaged("database reader output", path_);
        received_ = 0;
        walkDamage_ = {};
        lostValues_.clear();
    }

    // Without salvage the first damage the reader stepped around fails the
    // table, as it would have failed the reader's walk.
    void refuseUnlessSalvaging(std::string_view payload) const {
        if (!salvage_) throwRefusal(payload, path_);
    }

    // A value of the next row that the reader sent as null.
    void noteLostValue(std::string_view payload) {
        refuseUnlessSalvaging(payload);
        ValueStreamReader r(payload, path_);
        r.u16();
        std::string problem(r.str());
        // Said of the value, with its record and field after it.
        if (!problem.empty() && problem.back() == '.') problem.pop_back();
        const std::uint32_t field = r.u32();
        if (!r.atEnd() || field >= fields_.size()) tableDamaged("database reader output", path_);
        lostValues_.emplace_back(field, std::move(problem));
    }

    // The rows of the table definition's count the walk did not reach.
    void noteLostRecords(std::string_view payload) {
        refuseUnlessSalvaging(payload);
        ValueStreamReader r(payload, path_);
        r.u16();
        const std::string problem(r.str());
        const std::uint64_t lost = r.u64();
        if (!r.atEnd()) tableDamaged("database reader output", path_);
        walkDamage_.note(problem + " Published the " + std::to_string(received_) + " records read before it" +
                             (lost == 0 ? std::string(".")
                                        : "; " + std::to_string(lost) + " of the " + std::to_string(records_) +
                                              " its table definition counts are lost."),
                         Loss{lost});
    }

    // The next row's message from the reader; none at the table's end,
    // where the reader is given back.
    std::optional<std::string_view> receiveRow() {
        if (!reader_) return std::nullopt;
        for (;;) {
            const ReaderConnection::Message message = reader_->receive();
            switch (message.kind) {
            case Reply::Row:
                ++received_;
                for (auto& [field, problem] : lostValues_)
                    walkDamage_.lostValue(problem, problem, fields_[field].name, received_);
                lostValues_.clear();
                return message.payload;
            case Reply::LostValue: noteLostValue(message.payload); break;
            case Reply::LostRecords: noteLostRecords(message.payload); break;
            case Reply::End: reader_.giveBack(); return std::nullopt;
            case Reply::Refusal: throwRefusal(message.payload, path_);
            default: tableDamaged("database reader output", path_);
            }
        }
    }

    // Values of row `payload` into `values`, text pointing into it.
    void parseRow(std::string_view payload, std::vector<Value>& values) const {
        ValueStreamReader r(payload, path_);
        for (Value& v : values) r.value(v);
        if (!r.atEnd()) tableDamaged("database reader output", path_);
    }

    bool isRawText(std::size_t field) const { return rawText_ && fields_[field].type == ftString; }

    // The first rows, kept for the walk to read after.
    void sampleText(CodePageGuess& guess) {
        std::size_t sampled = 0;
        std::size_t kept = 0;
        std::vector<Value> values(fields_.size());
        while (sample_.size() < kCodePageSampleRows && sampled < kCodePageSampleBytes && kept < kSampleMemory) {
            const std::optional<std::string_view> row = receiveRow();
            if (!row) return;
            sample_.emplace_back(*row);
            kept += row->size();
            parseRow(sample_.back(), values);
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (!isRawText(i) || values[i].isNull()) continue;
                guess.add(values[i].text);
                sampled += values[i].text.size();
            }
        }
    }

    bool loadRow() {
        std::optional<std::string_view> row;
        if (nextSampled_ < sample_.size())
            row = sample_[nextSampled_++];
        else
            row = receiveRow();
        if (!row) return false;
        ++loaded_;
        parseRow(*row, row_);
        for (std::size_t i = 0; i < row_.size(); ++i) {
            Value& v = row_[i];
            if (!isRawText(i) || v.isNull()) continue;
            decoded_[i].clear();
            text_->appendUtf8(decoded_[i], v.text);
            v.setText(decoded_[i]);
        }
        return true;
    }

    std::shared_ptr<DatabaseReaders> readers_;
    DatabaseReaders::Lease reader_;  // none once the table's end was read
    std::string path_;
    std::string table_;
    TableFacts facts_;
    std::vector<std::string> textNotes_;
    std::vector<FieldDef> fields_;
    std::vector<LeftOutField> leftOut_;
    std::uint64_t records_ = 0;  // as the table definition counts them
    std::vector<std::string> sample_;  // the first rows' messages, read for the code page
    std::size_t nextSampled_ = 0;
    bool walked_ = false;
    std::uint64_t loaded_ = 0;       // rows of this walk read so far
    std::vector<Value> row_;         // text points into the reader's last message or a sampled row
    bool rawText_ = false;           // text values are bytes in a code page (Jet 3)
    int labelledCodePage_ = 0;       // the one the database names; 0 for none
    const CodePage* text_ = nullptr;  // the one they are read in
    std::vector<std::string> decoded_;  // each raw text field's value in UTF-8
    bool salvage_ = false;
    std::uint64_t received_ = 0;  // rows the reader has sent of this request
    SalvageLog walkDamage_;       // what the reader stepped around in them
    std::vector<std::pair<std::uint32_t, std::string>> lostValues_;  // of the next row: the field, why
};

// The driver and each of its cursors: one walk of the table's one stream
// (a reader answers one request at a time).
class AccessDriver : public TableDriver {
public:
    explicit AccessDriver(std::shared_ptr<AccessTableStream> stream) : stream_(std::move(stream)) {}

    const std::vector<FieldDef>& fields() const override { return stream_->fields(); }
    std::vector<LeftOutField> leftOutFields() const override { return stream_->leftOutFields(); }
    std::vector<std::string> walkNotes() const override { return stream_->walkNotes(); }
    std::vector<std::string> textNotes() const override { return stream_->textNotes(); }
    std::vector<std::string> files() const override { return {stream_->path()}; }
    bool first() override { return stream_->first(); }
    bool next() override { return stream_->next(); }
    void read(std::size_t index, Value& out) override { stream_->read(index, out); }
    bool readContents(std::size_t index, std::string& out) override { return stream_->readContents(index, out); }
    std::optional<std::uint64_t> recordCountHint() const override { return stream_->records(); }
    TableFacts facts() const override { return stream_->facts(); }
    SalvageLog salvageNotes() const override { return stream_->salvageNotes(); }
    SalvageLog openingNotes() const override { return stream_->openingNotes(); }
    std::unique_ptr<TableDriver> partCursor(std::uint64_t, std::uint64_t) const override {
        return std::make_unique<AccessDriver>(stream_);
    }

private:
    std::shared_ptr<AccessTableStream> stream_;
};

}  // namespace

bool isAccessDatabase(Bytes head) { return hasAccessSignature(head); }

std::vector<std::string> listAccessTables(const TableFile& file) {
    const std::shared_ptr<DatabaseReaders> readers = readersOf(file);
    const DatabaseReaders::Lease reader = readers->acquire();
    reader->request(mdb_reader::Request::ListTables);
    ValueStreamReader r(expectReply(*reader, Reply::TableList, file.path()), file.path());
    std::vector<std::string> names;
    for (std::uint32_t count = r.u32(); count > 0; --count) names.emplace_back(r.str());
    const std::uint64_t counted = r.u64();
    const std::uint64_t found = r.u64();
    if (!r.atEnd()) tableDamaged("database reader output", file.path());
    // The tables of the objects lost cannot be named, nor their records counted.
    if (found < counted) {
        SalvageLog damage;
        damagedButSalvageable(file.options().salvage ? &damage : nullptr, EngineStatus::DamagedData,
                              damageText("table catalog (it counts " + std::to_string(counted) +
                                         " objects, but its pages hold " + std::to_string(found) + ")"),
                              "Published the tables it still lists; those of the " + std::to_string(counted - found) +
                                  " objects lost are not.",
                              file.path(), Loss{0, true, {}});
        readers->noteDatabaseDamage(damage);
    }
    return names;
}

std::unique_ptr<TableDriver> makeAccessDriver(const TableFile& file, const std::string& tableName) {
    std::shared_ptr<DatabaseReaders> readers = readersOf(file);
    const TableFacts facts = accessTableFacts(file.head()[kFormatOffset]);
    return std::make_unique<AccessDriver>(
        std::make_shared<AccessTableStream>(std::move(readers), file.path(), tableName, facts,
                                            file.options().textCodePage, file.options().salvage));
}

}  // namespace engine
