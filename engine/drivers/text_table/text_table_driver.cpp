// The driver for text tables: a data file of text lines (usually .TXT) and
// its schema (.SCH, see text_table_schema.h) that says how the lines split
// into fields.
//
// FORMAT of the data file: one record per line, lines ended by CR LF or LF
// (the last one may lack its end). Empty lines are not records; a lone 0x1A
// (the DOS end-of-file mark) as the last line is not a record either.
//
// FIXED: every field at its schema `offset`, `width` characters wide; text
// left-aligned and blank-padded, numbers right-aligned.
//
//   column  0                   20    26
//           |NAME               |QTY  |PRICE      |
//           Tea                     12        3.50
//
// VARYING: values in schema order, SEPARATOR between them, text enclosed in
// DELIMITER; offsets are ignored.
//
//           "Tea",12,3.50
//           "Green, strong",,4.75        (a separator inside delimiters is
//                                         text; QTY is null)
//
// Null: a value that is empty or all blanks, and every field a short line
// does not reach (a FIXED line that ends before the field's offset, a
// VARYING line with fewer values than fields). Trailing separators with
// nothing after them are allowed.
//
// Text values lose their trailing blanks (the padding of FIXED columns; the
// engine keeps no trailing blanks apart from it either) and end at a NUL
// byte; a VARYING text longer than its width is kept whole rather than cut.
// Other values lose the blanks around them and are read as
// text_table_values.h describes.
//
// How a DELIMITER inside a text is written is not documented. This driver
// ends a delimited text only at a delimiter that is followed by the separator
// (blanks between allowed) or by the end of the line, so a quote inside a
// quoted text stays text: "He said "hi"",2 gives He said "hi" and 2.
//
// Errors, each naming the line of the data file: a VARYING line with more
// non-empty values than the schema has fields; a delimited text that never
// ends; text in a FIXED line in columns of no field (between fields, or
// beyond the last one), which would otherwise never reach the page; a value
// that is not of its field's form or out of its kind's range.
//
// Text, field names included, is read in the code page the schema's CHARSET
// names; one that names none has it guessed from the field names and the
// first lines (code 850, the "ascii" driver's, when they tell nothing).
//
// Unverified: whether the engine cuts long VARYING texts to their width; its
// treatment of values that do not parse (here: an error naming the line).
#include <algorithm>
#include <cassert>
#include <limits>
#include <optional>
#include <vector>

#include "common/exception.h"
#include "common/file_extension.h"
#include "common/message_quote.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/companion_file.h"
#include "engine/drivers/drivers.h"
#include "engine/drivers/text_table/text_lines.h"
#include "engine/drivers/text_table/text_table_record.h"
#include "engine/drivers/text_table/text_table_schema.h"
#include "engine/drivers/text_table/text_table_values.h"
#include "engine/engine_error.h"
#include "engine/mapped_file.h"

namespace engine {

bool belongsToTextTable(std::string_view extension) { return vel::extensionIsOneOf(extension, {".SCH"}); }

namespace {

constexpr char kDosEndOfFile = 0x1A;
// The first lines, up to a bound of bytes, are the evidence for the code page.
constexpr std::size_t kCodePageSampleLines = 10000;
constexpr std::size_t kCodePageSampleBytes = 256 * 1024;
// The first bytes whose lines tell about how long a table's lines are.
constexpr std::size_t kRecordEstimateSampleBytes = 64 * 1024;

std::string_view textOf(const MappedFile& file) {
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

std::string_view fileName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string schemaFileName(const std::string& tablePath) {
    const std::string_view name = fileName(tablePath);
    return std::string(name.substr(0, name.size() - vel::fileExtension(name).size())) + ".SCH";
}

TextTableSchema readSchema(const std::string& tablePath, FolderListings* folders) {
    const std::optional<std::string> schemaPath = findCompanionFile(tablePath, ".SCH", folders);
    if (!schemaPath)
        throwEngineError(EngineStatus::SchemaError,
                         "The text table has no schema: there is no " + schemaFileName(tablePath) + " beside it.",
                         tablePath);
    const MappedFile schemaFile(*schemaPath, "schema file");
    return schemaFile.readChecked(
        [&] { return parseTextTableSchema(textOf(schemaFile), fileName(*schemaPath), tablePath); });
}

// What every cursor over one open text table shares.
struct TextTable {
    std::string path;
    OpenOptions options;
    std::shared_ptr<const MappedFile> mapping;
    TextTableSchema schema;
    CodePageSource codePageSource = CodePageSource::Unknown;
    const CodePage* codePage = nullptr;
    std::vector<std::string> textNotes;
    std::vector<FieldDef> fields;
    std::size_t fixedLineWidth = 0;  // columns the FIXED fields span
    struct Columns {
        std::size_t begin, end;  // from 0, end excluded
    };
    std::vector<Columns> gaps;  // between FIXED fields, in line order
    std::optional<TextTableRecord> record;  // how a line lies in the stored fields

    const MappedFile& file() const { return *mapping; }
    std::string_view text() const { return textOf(*mapping); }
};

void sampleText(const TextTable& table, CodePageGuess& guess) {
    for (const TextTableField& field : table.schema.fields) guess.add(field.rawName);
    TextLineReader lines(table.text());
    std::string_view line;
    std::size_t sampled = 0;
    while (sampled < kCodePageSampleBytes && lines.lineNumber() < kCodePageSampleLines && lines.next(line)) {
        guess.add(line);
        sampled += line.size();
    }
}

const CodePage& chooseCodePage(TextTable& table) {
    return table.file().readChecked([&]() -> const CodePage& {
        return chooseTextCodePage(table.options.textCodePage, table.textNotes, table.schema.codePage,
                                  kTextTableDefaultCodePage,
                                  [&](CodePageGuess& guess) { sampleText(table, guess); }, table.path,
                                  &table.codePageSource);
    });
}

// The columns before the last field's end that no FIXED field covers (the
// schema has checked that fields share none).
std::vector<TextTable::Columns> columnsOfNoField(const TextTableSchema& schema) {
    std::vector<const TextTableField*> byOffset;
    for (const TextTableField& field : schema.fields) byOffset.push_back(&field);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const TextTableField* a, const TextTableField* b) { return a->offset < b->offset; });
    std::vector<TextTable::Columns> gaps;
    std::size_t covered = 0;
    for (const TextTableField* field : byOffset) {
        if (field->offset > covered) gaps.push_back({covered, field->offset});
        covered = field->offset + field->width;
    }
    return gaps;
}

std::shared_ptr<const TextTable> openTextTable(std::shared_ptr<const MappedFile> data, const OpenOptions& options) {
    auto table = std::make_shared<TextTable>();
    table->path = data->path();
    table->options = options;
    table->mapping = std::move(data);
    table->schema = readSchema(table->path, options.folders.get());
    table->codePage = &chooseCodePage(*table);
    for (const TextTableField& field : table->schema.fields) {
        table->fields.push_back({table->codePage->toUtf8(field.rawName), field.type, field.typeName,
                                 static_cast<int>(field.width), static_cast<int>(field.decimals)});
        table->fixedLineWidth = std::max(table->fixedLineWidth, field.offset + field.width);
    }
    if (table->schema.layout == TextRecordLayout::Fixed) table->gaps = columnsOfNoField(table->schema);
    table->record.emplace(table->schema, *table->codePage);
    return table;
}

// About how many records a table of this many bytes holds, from the lines in
// its first bytes.
std::uint64_t estimateRecords(std::string_view text) {
    const std::string_view sample = text.substr(0, kRecordEstimateSampleBytes);
    const auto lines = static_cast<std::uint64_t>(std::count(sample.begin(), sample.end(), '\n'));
    if (lines == 0) return sample.empty() ? 0 : 1;
    return lines * text.size() / sample.size();
}

// A walk over the records whose lines start in a range of the data file's
// bytes. Lines are cut only at their ends: no value runs on to the next line
// (a delimited text that a line leaves open is an error), so each part's
// lines read as they do in the whole walk.
class TextTableCursor final : public TableDriver {
public:
    TextTableCursor(std::shared_ptr<const TextTable> table, std::size_t begin, std::size_t end)
        : table_(std::move(table)),
          begin_(begin),
          end_(end),
          lines_(table_->text(), begin, end),
          passed_(table_->file(), lines_.position()) {
        values_.resize(table_->schema.fields.size());
        record_.resize(table_->record->size());
    }

    const std::vector<FieldDef>& fields() const override { return table_->fields; }

    std::vector<std::string> textNotes() const override { return table_->textNotes; }
    SalvageLog salvageNotes() const override { return walkDamage_; }
    TableFacts facts() const override {
        TableFacts facts;
        facts.format =
            table_->schema.layout == TextRecordLayout::Fixed ? "Text table (fixed)" : "Text table (delimited)";
        describeCodePage(facts, *table_->codePage, table_->codePageSource);
        return facts;
    }

    std::vector<std::string> files() const override {
        std::vector<std::string> files = findCompanionFiles(table_->path, belongsToTextTable, table_->options.folders.get());
        files.insert(files.begin(), table_->path);
        return files;
    }

    bool first() override {
        lines_.restart();
        walkDamage_ = {};
        return moveToNextRecord();
    }

    bool next() override { return moveToNextRecord(); }

    void read(std::size_t index, Value& out) override {
        if (table_->schema.fields[index].type == ftString) {
            readText(values_[index], out);
            return;
        }
        const std::string_view text = trimBlanks(values_[index]);
        if (text.empty())
            out.setNull();
        else
            readTypedValue(index, text, out);
    }

    // The units are the bytes of the data file.
    std::uint64_t partUnits() const override { return end_ - begin_; }
    std::unique_ptr<TableDriver> partCursor(std::uint64_t begin, std::uint64_t end) const override {
        end = std::min<std::uint64_t>(end, end_ - begin_);
        return std::make_unique<TextTableCursor>(table_, begin_ + std::min(begin, end), begin_ + end);
    }
    std::optional<std::uint64_t> recordCountEstimate() const override {
        return estimateRecords(table_->text().substr(begin_, end_ - begin_));
    }

    std::vector<StoredField> storedFields() const override { return table_->record->fields(); }
    // The line laid out the first time it is asked for.
    const std::uint8_t* recordBytes() const override {
        if (!laidOut_) {
            laidOut_ = true;
            recordFits_ = table_->record->layOut(values_, record_.data());
        }
        return recordFits_ ? record_.data() : nullptr;
    }

private:
    bool moveToNextRecord() {
        std::string_view line;
        while (lines_.next(line)) {
            passed_.passed(static_cast<std::size_t>(line.data() - table_->text().data()));
            if (line.empty()) continue;
            if (line.size() == 1 && line.front() == kDosEndOfFile && lines_.atEnd()) return false;
            line_ = line;
            laidOut_ = false;
            if (!table_->options.salvage) {
                split();
                return true;
            }
            if (splitsIntact()) return true;
        }
        passed_.ended(std::min(lines_.position(), end_));
        // Lines read as zeros past a cut would pass for records.
        table_->file().throwIfCut();
        return false;
    }

    void split() {
        if (table_->schema.layout == TextRecordLayout::Fixed)
            splitFixed();
        else
            splitVarying();
    }

    // Salvage: whether the line splits and each of its values reads; a
    // damaged one is noted and skipped.
    bool splitsIntact() {
        try {
            split();
            Value value;
            for (std::size_t i = 0; i < values_.size(); ++i)
                if (table_->schema.fields[i].type != ftString) read(i, value);
            return true;
        } catch (const EDBEngineError& e) {
            if (e.status() != EngineStatus::DamagedData) throw;
            const std::string message = e.what();
            const auto from = static_cast<std::uint64_t>(line_.data() - table_->text().data());
            walkDamage_.skippedLine(message.substr(0, message.find('\n')), lines_.lineNumberInText(),
                                    ByteRange{from, from + line_.size()});
            return false;
        }
    }

    void splitFixed() {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const TextTableField& field = table_->schema.fields[i];
            values_[i] = field.offset < line_.size() ? line_.substr(field.offset, field.width) : std::string_view();
        }
        for (const TextTable::Columns& gap : table_->gaps) {
            if (gap.begin >= line_.size()) break;
            if (trimBlanks(line_.substr(gap.begin, gap.end - gap.begin)).empty()) continue;
            const std::string first = std::to_string(gap.begin + 1);
            lineError("has text in " + (gap.end == gap.begin + 1 ? "column " + first
                                                                 : "columns " + first + "-" + std::to_string(gap.end)) +
                      ", where its schema has no field");
        }
        if (line_.size() > table_->fixedLineWidth && !trimBlanks(line_.substr(table_->fixedLineWidth)).empty())
            lineError("has text beyond column " + std::to_string(table_->fixedLineWidth) +
                      ", where its schema has no field");
    }

    // Blanks around values, unless the blank is itself the separator.
    bool isPadding(char c) const { return isBlank(c) && c != table_->schema.separator; }

    std::size_t skipPadding(std::size_t pos) const {
        while (pos < line_.size() && isPadding(line_[pos])) ++pos;
        return pos;
    }

    void splitVarying() {
        std::size_t index = 0;
        std::size_t pos = 0;
        for (;;) {
            std::string_view value;
            const std::size_t start = skipPadding(pos);
            if (start < line_.size() && line_[start] == table_->schema.delimiter) {
                const DelimitedText delimited = readDelimitedText(start, index);
                value = delimited.text;
                pos = delimited.next;
            } else {
                const std::size_t end = std::min(line_.find(table_->schema.separator, pos), line_.size());
                value = line_.substr(pos, end - pos);
                pos = end;
            }
            if (index < values_.size())
                values_[index] = value;
            else if (!trimBlanks(value).empty())
                lineError("has more values than the " + std::to_string(values_.size()) + " fields of its schema");
            ++index;
            if (pos >= line_.size()) break;
            ++pos;  // the separator
        }
        for (; index < values_.size(); ++index) values_[index] = {};
    }

    struct DelimitedText {
        std::string_view text;  // without its delimiters
        std::size_t next;       // the separator after it, or the line's end
    };

    // The delimited text opened at `open` ends at a delimiter followed by the
    // separator or the end of the line (blanks between allowed).
    DelimitedText readDelimitedText(std::size_t open, std::size_t index) const {
        std::size_t search = open + 1;
        for (;;) {
            const std::size_t close = line_.find(table_->schema.delimiter, search);
            if (close == std::string_view::npos) {
                const std::string field = index < table_->fields.size() ? "field " + vel::messageText(table_->fields[index].name)
                                                                 : "the value after the last field";
                lineError("opens the text of " + field + " with " + std::string(1, table_->schema.delimiter) +
                          " but never closes it");
            }
            const std::size_t after = skipPadding(close + 1);
            if (after == line_.size() || line_[after] == table_->schema.separator)
                return {line_.substr(open + 1, close - open - 1), after};
            search = close + 1;
        }
    }

    void readText(std::string_view raw, Value& out) {
        // Text ends at a NUL byte, as text of the string kind does anywhere.
        const std::string_view text = trimTrailingBlanks(raw.substr(0, raw.find('\0')));
        if (text.empty()) {
            out.setNull();
            return;
        }
        scratch_.clear();
        table_->codePage->appendUtf8(scratch_, text);
        out.setText(scratch_);
    }

    // A value of any kind but text, its blanks trimmed and something left.
    void readTypedValue(std::size_t index, std::string_view text, Value& out) const {
        const TFieldType type = table_->schema.fields[index].type;
        switch (type) {
        case ftSmallint:
            readInteger(index, text, std::numeric_limits<std::int16_t>::min(),
                        std::numeric_limits<std::int16_t>::max(), out);
            return;
        case ftInteger:
            readInteger(index, text, std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), out);
            return;
        case ftFloat:
        case ftCurrency:
            out.setNumber(parsed(parseTextNumber(text), index, text, "not a number"));
            return;
        case ftBoolean:
            out.setInteger(parsed(parseTextBoolean(text), index, text, "neither true (T) nor false (F)") ? 1 : 0);
            return;
        case ftDate:
            out.setDate(parsed(parseTextDate(text), index, text, "not a date (month/day/year)"));
            return;
        case ftTime:
            out.setTime(parsed(parseTextTime(text), index, text, "not a time of day (hours:minutes:seconds)"));
            return;
        case ftDateTime: {
            const TextTimestamp stamp = parsed(parseTextTimestamp(text), index, text, "not a date and time");
            out.setDateTime(stamp.date, stamp.msOfDay);
            return;
        }
        default:
            // The schema reader gives no other kind; reaching here is a bug.
            assert(false && "text table field of an unexpected kind");
            throw vel::Exception("Internal error: the text-table driver cannot read a field of kind " +
                                 std::string(fieldTypeName(type)) + ".");
        }
    }

    void readInteger(std::size_t index, std::string_view text, std::int64_t min, std::int64_t max, Value& out) const {
        const std::int64_t integer = parsed(parseTextInteger(text), index, text, "not a whole number");
        if (integer < min || integer > max)
            valueError(index, text,
                       "outside the range " + std::to_string(min) + ".." + std::to_string(max) + " of its field");
        out.setInteger(integer);
    }

    // What a parser made of a field's value, or the error saying the value is
    // not of the field's kind.
    template <typename T>
    T parsed(const std::optional<T>& value, std::size_t index, std::string_view text, const char* problem) const {
        if (!value) valueError(index, text, problem);
        return *value;
    }

    [[noreturn]] void lineError(const std::string& problem) const {
        table_->file().throwIfCut();
        throwEngineError(EngineStatus::DamagedData,
                         "Line " + std::to_string(lines_.lineNumberInText()) + " of the table " + problem + ": " +
                             quoteFileText(line_, *table_->codePage),
                         table_->path);
    }

    [[noreturn]] void valueError(std::size_t index, std::string_view text, const std::string& problem) const {
        table_->file().throwIfCut();
        throwEngineError(EngineStatus::DamagedData,
                         "Line " + std::to_string(lines_.lineNumberInText()) + " of the table gives field " +
                             vel::messageText(table_->fields[index].name) + " the value " +
                             quoteFileText(text, *table_->codePage) +
                             ", which is " + problem + ".",
                         table_->path);
    }

    std::shared_ptr<const TextTable> table_;
    std::size_t begin_;  // the range of bytes whose lines this cursor walks
    std::size_t end_;
    TextLineReader lines_;
    // The lines walked need not stay in memory.
    PassedPages passed_;
    std::string_view line_;                 // the current record's line
    std::vector<std::string_view> values_;  // its value of each field, padding and all
    std::string scratch_;                   // UTF-8 text handed out by read()
    SalvageLog walkDamage_;                 // the damaged lines salvage skipped
    mutable std::vector<std::uint8_t> record_;  // the current line laid out
    mutable bool laidOut_ = false;
    mutable bool recordFits_ = false;
};

}  // namespace

void checkTextTableSchema(const std::string& dataPath, const OpenOptions& options) {
    readSchema(dataPath, options.folders.get());
}

std::unique_ptr<TableDriver> makeTextTableDriver(std::shared_ptr<const MappedFile> data, const OpenOptions& options) {
    std::shared_ptr<const TextTable> table = openTextTable(std::move(data), options);
    const std::size_t size = table->text().size();
    return std::make_unique<TextTableCursor>(std::move(table), 0, size);
}

}  // namespace engine
