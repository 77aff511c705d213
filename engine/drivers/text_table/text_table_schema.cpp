#include "engine/drivers/text_table/text_table_schema.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "common/ascii_case.h"
#include "common/message_quote.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/language_driver.h"
#include "engine/drivers/text_table/text_lines.h"
#include "engine/engine_error.h"

namespace engine {

namespace {

// Widths, decimals and offsets above this are typing errors, not tables.
constexpr std::size_t kMaxNumberDigits = 6;

struct TypeName {
    std::string_view name;
    TFieldType type;
};

constexpr std::array kTypeNames{
    TypeName{"CHAR", ftString},    TypeName{"FLOAT", ftFloat},  TypeName{"NUMBER", ftSmallint},
    TypeName{"BOOL", ftBoolean},   TypeName{"LONGINT", ftInteger}, TypeName{"DATE", ftDate},
    TypeName{"TIME", ftTime},      TypeName{"TIMESTAMP", ftDateTime}, TypeName{"MONEY", ftCurrency},
};

// One "key=value" line of the table's section.
struct Entry {
    std::size_t lineNumber = 0;
    std::string_view line;
    std::string_view key;       // blanks removed
    std::string_view value;     // blanks removed
    std::string_view rawValue;  // as written after '='
};

// A Field line with its number.
struct NumberedField {
    std::size_t number = 0;
    const Entry* entry = nullptr;
};

class SchemaReader {
public:
    SchemaReader(std::string_view schemaName, std::string_view tablePath)
        : schemaName_(schemaName), tablePath_(tablePath) {}

    TextTableSchema read(std::string_view text) {
        codePage_ = &CodePage::get(kTextTableDefaultCodePage);
        readEntries(text);
        TextTableSchema schema;
        schema.codePage = readCodePage();
        if (schema.codePage != 0) codePage_ = &CodePage::ofTable(schema.codePage, tablePath_);
        schema.layout = readLayout();
        if (schema.layout == TextRecordLayout::Varying) {
            schema.delimiter = readCharacter("DELIMITER");
            schema.separator = readCharacter("SEPARATOR");
            if (schema.delimiter == schema.separator)
                fail(*find("SEPARATOR"), "gives the same character as SEPARATOR and DELIMITER");
        }
        const std::vector<NumberedField> fieldLines = numberedFields();
        for (const NumberedField& numbered : fieldLines) schema.fields.push_back(readField(*numbered.entry));
        if (schema.layout == TextRecordLayout::Fixed) checkNoOverlap(schema.fields, fieldLines);
        return schema;
    }

private:
    [[noreturn]] void fail(const Entry& entry, std::string_view problem) const {
        failAt(entry.lineNumber, entry.line, problem);
    }

    [[noreturn]] void failAt(std::size_t lineNumber, std::string_view line, std::string_view problem) const {
        std::string message = "Line " + std::to_string(lineNumber) + " of the schema " +
                              std::string(schemaName_) + " " + std::string(problem) + ": " +
                              quoteFileText(line, *codePage_);
        throwEngineError(EngineStatus::SchemaError, message, tablePath_);
    }

    [[noreturn]] void failWhole(std::string_view problem) const {
        throwEngineError(EngineStatus::SchemaError,
                         "The schema " + std::string(schemaName_) + " " + std::string(problem), tablePath_);
    }

    void readEntries(std::string_view text) {
        TextLineReader lines(text);
        std::string_view line;
        bool inSection = false;
        while (lines.next(line)) {
            const std::string_view content = trimBlanks(line);
            if (content.empty() || content.front() == ';') continue;
            const bool isSection = content.front() == '[' && content.back() == ']' && content.size() >= 2;
            if (isSection) {
                if (inSection) break;  // the next table's description
                inSection = true;
                continue;
            }
            if (!inSection) failAt(lines.lineNumber(), line, "comes before the [name] line that must open it");
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos) failAt(lines.lineNumber(), line, "is not a KEY=value line");
            entries_.push_back({lines.lineNumber(), line, trimBlanks(line.substr(0, equals)),
                                trimBlanks(line.substr(equals + 1)), line.substr(equals + 1)});
        }
        if (!inSection) failWhole("has no [name] line; it is not a text table schema");
    }

    // The line giving `key`; a key given twice is an error, as the two
    // lines would contradict each other.
    const Entry* find(std::string_view key) const {
        const Entry* found = nullptr;
        for (const Entry& entry : entries_) {
            if (!vel::equalsIgnoreAsciiCase(entry.key, key)) continue;
            if (found != nullptr) fail(entry, "repeats the key of line " + std::to_string(found->lineNumber));
            found = &entry;
        }
        return found;
    }

    int readCodePage() const {
        const Entry* entry = find("CHARSET");
        if (entry == nullptr) return 0;
        const std::optional<int> codePage = codePageOfLanguageDriver(entry->value);
        if (!codePage) fail(*entry, "names a character set (language driver) this program does not know");
        return *codePage;
    }

    TextRecordLayout readLayout() const {
        const Entry* entry = find("FILETYPE");
        if (entry == nullptr) failWhole("does not say FILETYPE=FIXED or FILETYPE=VARYING");
        if (vel::equalsIgnoreAsciiCase(entry->value, "FIXED")) return TextRecordLayout::Fixed;
        if (vel::equalsIgnoreAsciiCase(entry->value, "VARYING")) return TextRecordLayout::Varying;
        fail(*entry, "gives a FILETYPE other than FIXED or VARYING");
    }

    // One character as written, or written as "#9" (its code) or "^I" (a
    // control letter) for characters that cannot be typed in the file.
    char readCharacter(std::string_view key) const {
        const Entry* entry = find(key);
        if (entry == nullptr)
            failWhole("of a VARYING table does not give its " + std::string(key) + " character");
        if (entry->rawValue.size() == 1) return entry->rawValue.front();
        const std::string_view value = entry->value;
        if (value.size() == 1) return value.front();
        if (value.size() == 2 && value.front() == '^' && value[1] >= '@' && value[1] <= '_')
            return static_cast<char>(value[1] - '@');
        if (value.size() >= 2 && value.front() == '#') {
            if (const auto code = readNumber(value.substr(1)); code && *code >= 1 && *code <= 255)
                return static_cast<char>(*code);
        }
        fail(*entry, "does not give one character as the " + std::string(key));
    }

    static std::optional<std::size_t> readNumber(std::string_view text) {
        if (text.empty() || text.size() > kMaxNumberDigits) return std::nullopt;
        std::size_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }

    // The Field1..FieldN lines in number order; any key "Field..." that is
    // not one of them is an error, as is a gap in the numbers.
    std::vector<NumberedField> numberedFields() const {
        constexpr std::string_view kPrefix = "Field";
        std::vector<NumberedField> fields;
        for (const Entry& entry : entries_) {
            if (entry.key.size() < kPrefix.size() ||
                !vel::equalsIgnoreAsciiCase(entry.key.substr(0, kPrefix.size()), kPrefix))
                continue;
            const auto number = readNumber(entry.key.substr(kPrefix.size()));
            if (!number || *number == 0) fail(entry, "does not describe a field (Field1, Field2, ...)");
            fields.push_back({*number, &entry});
        }
        if (fields.empty()) failWhole("lists no fields (lines Field1=name,type,width,decimals,offset)");
        std::stable_sort(fields.begin(), fields.end(),
                         [](const NumberedField& a, const NumberedField& b) { return a.number < b.number; });
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].number == i + 1) continue;
            if (i > 0 && fields[i].number == fields[i - 1].number)
                fail(*fields[i].entry, "repeats the field of line " + std::to_string(fields[i - 1].entry->lineNumber));
            fail(*fields[i].entry, "follows a gap: there is no Field" + std::to_string(i + 1));
        }
        return fields;
    }

    TextTableField readField(const Entry& entry) const {
        // name,type,width,decimals,offset: the four items after the name are
        // found from the right, so a name may hold commas.
        std::array<std::string_view, 4> items;
        std::string_view rest = entry.value;
        for (std::size_t i = items.size(); i-- > 0;) {
            const std::size_t comma = rest.rfind(',');
            if (comma == std::string_view::npos) fail(entry, "does not describe a field (name,type,width,decimals,offset)");
            items[i] = trimBlanks(rest.substr(comma + 1));
            rest = rest.substr(0, comma);
        }
        const std::string_view name = trimBlanks(rest);
        if (name.empty()) fail(entry, "gives a field without a name");
        // A NUL would cut every message that names the field short, the
        // table's path with it (found by fuzzing).
        if (name.find('\0') != std::string_view::npos) fail(entry, "gives a field name holding a NUL byte");

        TextTableField field;
        field.rawName = name;
        field.name = codePage_->toUtf8(name);
        field.type = typeFromName(entry, items[0]);
        field.typeName = items[0];
        const auto width = readNumber(items[1]);
        const auto decimals = readNumber(items[2]);
        const auto offset = readNumber(items[3]);
        if (!width || !decimals || !offset) fail(entry, "does not give width, decimals and offset as numbers");
        if (*width == 0) fail(entry, "gives a field of width 0");
        field.width = *width;
        field.decimals = *decimals;
        field.offset = *offset;
        return field;
    }

    TFieldType typeFromName(const Entry& entry, std::string_view typeName) const {
        for (const TypeName& known : kTypeNames)
            if (vel::equalsIgnoreAsciiCase(known.name, typeName)) return known.type;
        fail(entry, "gives a field type text tables do not have (CHAR, FLOAT, NUMBER, BOOL, LONGINT, DATE, "
                    "TIME, TIMESTAMP, MONEY)");
    }

    // FIXED fields share no columns; overlapping ones mean wrong offsets.
    void checkNoOverlap(const std::vector<TextTableField>& fields,
                        const std::vector<NumberedField>& fieldLines) const {
        std::vector<std::size_t> order(fields.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return fields[a].offset < fields[b].offset; });
        for (std::size_t i = 1; i < order.size(); ++i) {
            const TextTableField& before = fields[order[i - 1]];
            const TextTableField& field = fields[order[i]];
            if (field.offset < before.offset + before.width)
                fail(*fieldLines[order[i]].entry, "places field " + vel::messageText(field.name) +
                                                      " over the columns of field " + vel::messageText(before.name));
        }
    }

    std::string_view schemaName_;
    std::string_view tablePath_;
    const CodePage* codePage_ = nullptr;
    std::vector<Entry> entries_;
};

}  // namespace

TextTableSchema parseTextTableSchema(std::string_view text, std::string_view schemaName,
                                     std::string_view tablePath) {
    return SchemaReader(schemaName, tablePath).read(text);
}

}  // namespace engine
