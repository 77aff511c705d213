// dBASE III/IV/5/7, FoxBASE, FoxPro 2.x and Visual FoxPro tables (and
// dBASE II): the record walk straight over the mapped table file.
//
// The layout of header, descriptors and records is drawn in dbase_layout.h,
// the field types in dbase_field_types.cpp, the null rules of the values in
// dbase_values.cpp, the memo files in dbase_memo.cpp, the character sets in
// dbase_code_pages.cpp.
//
// Record walk: record i sits at data start + i x record length. Records
// flagged '*' are deleted and left out, unless the run asks for deleted
// records (engine/deleted_records.h); any other flag byte counts as live
// (a Visual FoxPro table with 0x00 flags was seen). 0x1A in the flag position
// of a counted record means the data ended before the count: damage, which
// salvage steps around by ending the walk there (after an interrupted pack
// the records behind the mark are stale copies of moved ones). It is met by
// the walk, not looked for when the table opens, so that opening a large
// table does not read all of it twice. Since every record's place is known,
// the walk can be split into ranges of records walked side by side.
//
// Visual FoxPro _NullFlags (hidden field of type 0): a bit array over the
// fields in table order, bit 0 of its first byte first. Each V or Q field
// takes one bit that says its length is in its last byte; then each nullable
// field (flag 0x02) takes one bit that says it is null.
//
// Unverified for the engine being replaced: whether it lists records whose
// flag is neither ' ' nor '*', and whether it read dBASE II, Visual FoxPro and
// Harbour's binary date types at all; they are read here because real files
// carry them.
#include <algorithm>
#include <memory>
#include <string_view>

#include "common/file_extension.h"
#include "common/hex_byte.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"
#include "engine/code_pages/language_driver.h"
#include "engine/companion_file.h"
#include "engine/contents_damage.h"
#include "engine/drivers/dbase/dbase_code_pages.h"
#include "engine/drivers/dbase/dbase_field_types.h"
#include "engine/drivers/dbase/dbase_layout.h"
#include "engine/drivers/dbase/dbase_memo.h"
#include "engine/drivers/dbase/dbase_values.h"
#include "engine/drivers/drivers.h"
#include "engine/mapped_file.h"
#include "engine/memo_bytes.h"
#include "engine/salvage.h"
#include "engine/code_pages/text_code_page.h"

namespace engine {

bool belongsToDbaseTable(std::string_view extension) {
    return vel::extensionIsOneOf(extension, {".DBT", ".FPT", ".CDX", ".MDX"});
}

namespace {

using namespace dbase;

constexpr std::uint8_t kFoxNullable = 0x02;
constexpr std::uint8_t kFoxBinary = 0x04;
// The character fields of the first records feed the character-set guess:
// at most this many records and about this many bytes of text.
constexpr std::uint64_t kCharsetSampleRecords = 10000;
constexpr std::size_t kCharsetSampleBytes = 256 * 1024;
// Tables that name no code page and whose text tells none are read as
// windows-1251.
constexpr int kUndeclaredCodePage = 1251;
// Text of binary (untranslated) Visual FoxPro fields reaches the page as the
// bytes are, i.e. as windows-1251.
constexpr int kUntranslatedCodePage = 1251;

struct Column {
    FieldType type;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool binaryText = false;
    int nullBit = -1;
    int varLengthBit = -1;
};

bool isTextField(const FieldLayout& f) { return (f.type == 'C' || f.type == 'V') && !(f.foxFlags & kFoxBinary); }

MemoStyle memoStyleOf(const TableLayout& layout, bool foxPro) {
    if (layout.memoStyle != MemoStyle::None) return layout.memoStyle;
    // Tables whose version byte promises no memo file may still carry memo
    // fields (FoxBASE+, Clipper); the companion files decided the kind.
    return foxPro ? MemoStyle::Fpt : MemoStyle::DbtIII;
}

bool isTextMemoField(const FieldLayout& f, Dialect dialect, const std::string& path) {
    if (f.foxFlags & kFoxBinary) return false;
    const std::optional<FieldType> type = fieldTypeOf(f, dialect, path);
    return type && isTextMemoKind(type->kind);
}

// Field names, then the character fields and text memos of the first
// records, for the check and the guess of the code page: some tables keep
// all their letters with marks in memos (rubydbf/dbase_83.dbf). A memo
// holding a NUL is a picture, not text.
void sampleText(const TableLayout& layout, bool foxPro, Bytes file, const std::string& path, FolderListings* folders,
                CodePageGuess& guess) {
    for (const FieldLayout& f : layout.fields) guess.add(f.rawName);
    std::vector<const FieldLayout*> memos;
    for (const FieldLayout& f : layout.fields)
        if (isTextMemoField(f, layout.dialect, path)) memos.push_back(&f);
    const std::unique_ptr<MemoFile> memoFile =
        memos.empty() ? nullptr : MemoFile::open(path, memoStyleOf(layout, foxPro), folders);
    std::string memo;
    std::size_t sampled = 0;
    const std::uint64_t records = std::min(layout.recordCount, kCharsetSampleRecords);
    for (std::uint64_t i = 0; i < records && sampled < kCharsetSampleBytes && !guess.full(); ++i) {
        const std::uint64_t offset = layout.dataStart + i * layout.recordLength;
        if (offset + layout.recordLength > file.size()) break;
        const std::uint8_t* record = file.data() + offset;
        for (const FieldLayout& f : layout.fields) {
            if (!isTextField(f)) continue;
            const std::string_view text = characterBytes(Bytes(record + f.offset, f.length));
            guess.add(text);
            sampled += text.size();
        }
        if (!memoFile) continue;
        for (const FieldLayout* f : memos) {
            const std::uint64_t block = storedMemoBlock(Bytes(record + f->offset, f->length));
            if (block == 0 || !memoFile->contents(block, true, memo).problem.empty() ||
                memo.find('\0') != std::string::npos)
                continue;
            guess.add(memo);
            sampled += memo.size();
        }
    }
}

const CodePage& tableCharset(const TableLayout& layout, bool foxPro, Bytes file, const std::string& path,
                             const OpenOptions& options, std::vector<std::string>& notes, CodePageSource& source) {
    int codePage = layout.dialect == Dialect::DBase7 ? codePageOfLanguageDriver(layout.languageName).value_or(0) : 0;
    if (codePage == 0) codePage = codePageOfLanguageId(layout.languageId);
    return chooseTextCodePage(
        options.textCodePage, notes, codePage, kUndeclaredCodePage,
        [&](CodePageGuess& guess) { sampleText(layout, foxPro, file, path, options.folders.get(), guess); }, path,
        &source);
}

std::string unknownTypeReason(char type) {
    const std::string code = type > ' ' && type < 0x7F ? std::string{'\'', type, '\''}
                                                       : vel::hexByte(static_cast<std::uint8_t>(type));
    return "its type code " + code + " is not one this program reads";
}

// The open table: what every cursor over it shares, read-only once built.
struct DbaseTable {
    DbaseTable(std::shared_ptr<const MappedFile> tableFile, bool foxProKind, const OpenOptions& options)
        : path(tableFile->path()),
          foxPro(foxProKind),
          folders(options.folders),
          salvage(options.salvage),
          withDeleted(options.deleted != DeletedRecords::Left),
          mapping(std::move(tableFile)),
          file(*mapping),
          layout(file.readChecked([&] { return readTableLayout(file.bytes(), path, salvage ? &openDamage : nullptr); })),
          text(file.readChecked(
              [&]() -> const CodePage& { return tableCharset(layout, foxPro, file.bytes(), path, options, textNotes, textSource); })),
          untranslated(CodePage::get(kUntranslatedCodePage)) {
        buildColumns();
        if (hasMemoFields) {
            memoStyle = memoStyleOf(layout, foxPro);
            memo = MemoFile::open(path, memoStyle, folders.get());
        }
        for (const Column& column : columns) stored.push_back(storedField(column));
        facts.format = formatName(layout, foxPro);
        describeCodePage(facts, text, textSource);
    }

    // The memo file, found or (when missing) as it would be named.
    std::string memoPath() const {
        if (memo) return memo->path();
        const std::string_view extension = memoExtension(memoStyle);
        if (auto found = findCompanionFile(path, extension, folders.get())) return *found;
        return path.substr(0, path.size() - vel::fileExtension(path).size()) + std::string(extension);
    }

    std::string path;
    bool foxPro;
    std::shared_ptr<FolderListings> folders;
    bool salvage;
    bool withDeleted;  // deleted records are visited too
    SalvageLog openDamage;  // what salvage stepped around while opening
    std::shared_ptr<const MappedFile> mapping;
    const MappedFile& file;
    TableLayout layout;
    std::vector<std::string> textNotes;
    CodePageSource textSource = CodePageSource::Unknown;
    const CodePage& text;
    const CodePage& untranslated;
    MemoStyle memoStyle = MemoStyle::None;
    std::unique_ptr<MemoFile> memo;
    TableFacts facts;
    bool hasMemoFields = false;
    std::vector<FieldDef> defs;
    std::vector<LeftOutField> leftOut;
    std::vector<std::string> unnamed;
    std::vector<Column> columns;
    std::vector<StoredField> stored;
    std::uint32_t nullFlagsOffset = 0;
    std::uint32_t nullFlagsLength = 0;

private:
    void buildColumns();
    std::string fieldName(const std::string& rawName, std::size_t place);
    StoredField storedField(const Column& column) const;
};

// The form of the field's type; nullable Visual FoxPro fields need their
// flags, which only read() looks at.
StoredField DbaseTable::storedField(const Column& column) const {
    if (column.nullBit >= 0) return {};
    StoredField field = storedFieldOf(column.type.form, column.type.kind, column.offset, column.length,
                                      column.binaryText ? &untranslated : &text);
    field.memo = memo.get();
    return field;
}

// A field the table gives no name (its descriptor starts with a NUL) is
// named by its place in the list, FIELD1, FIELD2, ..., and is told.
std::string DbaseTable::fieldName(const std::string& rawName, std::size_t place) {
    if (!rawName.empty()) return text.toUtf8(rawName);
    std::string name = "FIELD" + std::to_string(place);
    unnamed.push_back(name);
    return name;
}

void DbaseTable::buildColumns() {
    std::vector<int> columnOfField(layout.fields.size(), -1);
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& f = layout.fields[i];
        if (layout.dialect == Dialect::VisualFoxPro && f.type == kNullFlagsType) {
            nullFlagsOffset = f.offset;
            nullFlagsLength = f.length;
        }
        const std::optional<FieldType> type = fieldTypeOf(f, layout.dialect, path);
        if (!type) {
            if (!isHiddenSystemField(f)) leftOut.push_back({text.toUtf8(f.rawName), unknownTypeReason(f.type)});
            continue;
        }
        columnOfField[i] = static_cast<int>(columns.size());
        columns.push_back(Column{*type, f.offset, f.length, (f.foxFlags & kFoxBinary) != 0});
        defs.push_back(FieldDef{fieldName(f.rawName, defs.size() + 1), type->kind, std::string(1, f.type),
                                static_cast<int>(f.length), static_cast<int>(f.decimals)});
        hasMemoFields = hasMemoFields || isBlobKind(type->kind);
    }
    if (nullFlagsLength == 0) return;
    int bit = 0;
    const int bitCount = static_cast<int>(nullFlagsLength * 8);
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& f = layout.fields[i];
        if (f.type == kNullFlagsType) continue;
        Column* column = columnOfField[i] >= 0 ? &columns[static_cast<std::size_t>(columnOfField[i])] : nullptr;
        // Bits beyond the stored flags (a damaged header) are never read.
        if ((f.type == 'V' || f.type == 'Q') && bit < bitCount) {
            if (column) column->varLengthBit = bit;
            ++bit;
        }
        if ((f.foxFlags & kFoxNullable) && bit < bitCount) {
            if (column) column->nullBit = bit;
            ++bit;
        }
    }
}

// A walk over records [begin, end) of the table: the whole table for the
// driver the registry hands out, a range of it for a part cursor. Records
// are the units of a walk in parts.
class DbaseCursor final : public TableDriver {
public:
    // `opening`: the cursor the table was opened with, which tells what the
    // opening stepped around too.
    DbaseCursor(std::shared_ptr<const DbaseTable> table, std::uint64_t begin, std::uint64_t end, bool opening = false)
        : table_(std::move(table)),
          begin_(begin),
          end_(end),
          rangeEnd_(end),
          opening_(opening),
          passed_(table_->file, recordOffset(begin)) {}

    const std::vector<FieldDef>& fields() const override { return table_->defs; }
    std::vector<LeftOutField> leftOutFields() const override { return table_->leftOut; }
    std::vector<std::string> unnamedFields() const override { return table_->unnamed; }
    std::vector<std::string> textNotes() const override { return table_->textNotes; }
    SalvageLog openingNotes() const override { return opening_ ? table_->openDamage : SalvageLog(); }
    SalvageLog salvageNotes() const override {
        SalvageLog notes = openingNotes();
        notes.append(walkDamage_);
        return notes;
    }
    TableFacts facts() const override { return table_->facts; }

    // Memo files of either dialect and the production indexes, which keep
    // the table's name.
    std::vector<std::string> files() const override {
        std::vector<std::string> files = findCompanionFiles(table_->path, belongsToDbaseTable, table_->folders.get());
        files.insert(files.begin(), table_->path);
        return files;
    }

    bool first() override {
        index_ = begin_;
        end_ = rangeEnd_;
        endMarkMet_ = false;
        walkDamage_ = {};
        return settle();
    }

    bool next() override {
        ++index_;
        return settle();
    }

    void read(std::size_t index, Value& out) override;
    bool atDeletedRecord() const override { return record_[0] == kDeletedRecord; }
    bool readContents(std::size_t index, std::string& out) override;
    bool readTextOrBytes(std::size_t index, std::string& out, bool& asBytes) override;

    std::optional<std::uint64_t> recordCountHint() const override { return end_ - begin_; }

    // Over the records the cursor was opened for, wherever its own walk
    // stopped: a walk of them meets again what this one met.
    std::uint64_t partUnits() const override { return rangeEnd_ - begin_; }
    std::unique_ptr<TableDriver> partCursor(std::uint64_t begin, std::uint64_t end) const override {
        end = std::min(end, rangeEnd_ - begin_);
        return std::make_unique<DbaseCursor>(table_, begin_ + std::min(begin, end), begin_ + end);
    }
    bool endMarkMet() const override { return endMarkMet_; }

    std::vector<StoredField> storedFields() const override { return table_->stored; }
    const std::uint8_t* recordBytes() const override { return record_; }

private:
    std::size_t recordOffset(std::uint64_t index) const {
        return static_cast<std::size_t>(table_->layout.dataStart + index * table_->layout.recordLength);
    }
    bool flag(int bit) const { return (record_[table_->nullFlagsOffset + bit / 8] >> (bit % 8)) & 1; }
    bool settle();
    // The walk met the end-of-data mark inside the counted records.
    void dataEndsEarly();
    SalvageLog* walkLog() { return table_->salvage ? &walkDamage_ : nullptr; }
    // Text memos are decoded, unless `asBytes` is given and the memo holds
    // bytes rather than text: then the bytes, and *asBytes is true.
    bool memoContents(const Column& column, std::size_t index, std::string& out, bool* asBytes = nullptr);
    ContentsPlace placeOf(std::size_t index) {
        return {table_->path, index_ + 1, table_->defs[index].name, walkLog()};
    }

    std::shared_ptr<const DbaseTable> table_;
    std::uint64_t begin_;
    std::uint64_t end_;
    const std::uint64_t rangeEnd_;  // end_ before a walk met an end mark
    bool opening_;
    SalvageLog walkDamage_;
    PassedPages passed_;
    std::uint64_t index_ = 0;
    const std::uint8_t* record_ = nullptr;
    bool endMarkMet_ = false;
    std::string scratch_;
};

bool DbaseCursor::settle() {
    const std::uint8_t* data = table_->file.data();
    while (index_ < end_) {
        const std::size_t offset = recordOffset(index_);
        const std::uint8_t* record = data + offset;
        if (record[0] == kEndOfData) {
            dataEndsEarly();
            end_ = index_;
            endMarkMet_ = true;
            break;
        }
        if (record[0] != kDeletedRecord || table_->withDeleted) {
            passed_.passed(offset);
            record_ = record;
            return true;
        }
        ++index_;
    }
    passed_.ended(recordOffset(index_));
    record_ = nullptr;
    // Records read as zeros past a cut would pass for live ones.
    table_->file.throwIfCut();
    if (table_->memo) table_->memo->throwIfCut();
    return false;
}

void DbaseCursor::dataEndsEarly() {
    const std::uint64_t count = table_->layout.recordCount;
    const std::uint64_t record = index_ + 1;
    damagedButSalvageable(walkLog(), EngineStatus::DamagedData,
                          damageText("record " + std::to_string(record) + " of " + std::to_string(count) +
                                     " holds the end-of-data mark (0x1A) in place of its deletion flag"),
                          "Published the records before it; skipped " +
                              (record == count ? "record " + std::to_string(record)
                                               : "records " + std::to_string(record) + "-" + std::to_string(count)) +
                              ".",
                          table_->path,
                          Loss{count - index_, false, {{recordOffset(index_), recordOffset(count)}}});
}

bool DbaseCursor::readContents(std::size_t index, std::string& out) {
    Value value;
    read(index, value);
    if (value.isNull()) return false;
    const Column& c = table_->columns[index];
    if (isBlobKind(c.type.kind)) return memoContents(c, index, out);
    // Visual FoxPro varbinary: the whole width, or as long as its last byte
    // says when its length bit is set.
    std::size_t size = c.length;
    if (c.varLengthBit >= 0 && flag(c.varLengthBit)) size = std::min<std::size_t>(record_[c.offset + c.length - 1], size - 1);
    out.assign(reinterpret_cast<const char*>(record_ + c.offset), size);
    return true;
}

bool DbaseCursor::readTextOrBytes(std::size_t index, std::string& out, bool& asBytes) {
    asBytes = false;
    if (!isTextMemoKind(table_->columns[index].type.kind)) return readContents(index, out);
    Value value;
    read(index, value);
    if (value.isNull()) return false;
    return memoContents(table_->columns[index], index, out, &asBytes);
}

bool DbaseCursor::memoContents(const Column& c, std::size_t index, std::string& out, bool* asBytes) {
    const DbaseTable& t = *table_;
    if (!t.memo) {
        contentsFileMissing("memo file", t.memoPath(), placeOf(index));
        return false;
    }
    const bool text = isTextMemoKind(c.type.kind);
    std::string& bytes = text ? scratch_ : out;
    const std::uint64_t block = storedMemoBlock(Bytes(record_ + c.offset, c.length));
    const MemoFile::Contents got = t.memo->contents(block, text, bytes);
    if (!got.problem.empty()) {
        t.memo->throwIfCut();
        contentsFileDamaged("memo file", t.memo->path(), got.problem, placeOf(index));
        return false;
    }
    if (!text) return got.present;
    (c.binaryText ? t.untranslated : t.text).appendUtf8(out, bytes);
    if (asBytes && !memoBytesAreText(bytes, out)) {
        // The bytes whole: a text memo's end marks may be a picture's last
        // bytes.
        t.memo->contents(block, false, out);
        *asBytes = true;
    }
    return got.present;
}

void DbaseCursor::read(std::size_t index, Value& out) {
    const DbaseTable& t = *table_;
    const Column& c = t.columns[index];
    if (c.nullBit >= 0 && flag(c.nullBit)) return out.setNull();
    const StoredValue stored{Bytes(record_ + c.offset, c.length),
                             c.type.kind,
                             c.binaryText ? &t.untranslated : &t.text,
                             &scratch_,
                             c.varLengthBit >= 0 && flag(c.varLengthBit),
                             t.memo.get()};
    c.type.decode(stored, out);
}

}  // namespace

void checkDbaseHeader(const MappedFile& table) {
    table.readChecked([&] { return readTableLayout(table.bytes(), table.path(), nullptr); });
}

std::unique_ptr<TableDriver> makeDbaseDriver(std::shared_ptr<const MappedFile> tableFile, bool foxPro,
                                             const OpenOptions& options) {
    auto table = std::make_shared<const DbaseTable>(std::move(tableFile), foxPro, options);
    const std::uint64_t records = table->layout.recordCount;
    return std::make_unique<DbaseCursor>(std::move(table), 0, records, true);
}

}  // namespace engine
