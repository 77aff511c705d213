#include "export/postgres_rows.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/binary_text.h"
#include "export/value_text.h"

namespace exports {

using vel::putBytes;

namespace {

constexpr std::size_t kMostIntegerBytes = 20;  // "-9223372036854775808"
// Room for the most a cell adds to its text: a date's " BC", the bytea
// escape "\\x" and the tab or line end after it.
constexpr std::size_t kCellExtraBytes = 8;

// `text` cut at a character so that it takes at most `bytes` bytes.
std::string cutAtCharacter(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    // A UTF-8 continuation byte belongs to the character before it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// An integer kind that holds every number of `digits` decimal digits.
std::string integerColumnFor(int digits) {
    if (digits <= 4) return "SMALLINT";
    if (digits <= 9) return "INTEGER";
    if (digits <= 18) return "BIGINT";
    return "NUMERIC(" + std::to_string(digits) + ", 0)";
}

bool isDateKind(engine::TFieldType kind) {
    return kind == engine::ftDate || kind == engine::ftDateTime || kind == engine::ftTimeStamp;
}

// A date (and time) of the ISO 8601 text the cells hold, as PostgreSQL
// reads it: years after 9999 without their '+', years before 1 as the years
// BC they are (the ISO year 0 is 1 BC, -1 is 2 BC).
char* writeDate(char* p, std::string_view iso) {
    if (iso.front() == '+') return putBytes(p, iso.substr(1));
    const bool negative = iso.front() == '-';
    const std::size_t dash = iso.find('-', negative ? 1 : 0);
    long year = 0;
    std::from_chars(iso.data() + negative, iso.data() + dash, year);
    if (negative) year = -year;
    if (year > 0) return putBytes(p, iso);
    char digits[kMostIntegerBytes];
    const char* end = std::to_chars(digits, digits + sizeof digits, 1 - year).ptr;
    for (std::size_t n = static_cast<std::size_t>(end - digits); n < 4; ++n) *p++ = '0';
    p = putBytes(p, {digits, static_cast<std::size_t>(end - digits)});
    p = putBytes(p, iso.substr(dash));
    return putBytes(p, " BC");
}

// Bytes as a bytea's hex form, its backslash doubled for COPY: \\x4142.
char* writeBytea(char* p, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    p = putBytes(p, "\\\\x");
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = kHex[b >> 4];
        *p++ = kHex[b & 15];
    }
    return p;
}

}  // namespace

vel::UniqueNames::Claim claimPostgresName(vel::UniqueNames& names, const std::string& wanted, const std::string& owner) {
    std::string cut = cutAtCharacter(wanted, kPostgresNameBytes);
    vel::UniqueNames::Claim claim = names.claim(cut, owner);
    // "-2" after a name of 63 bytes: the name is cut further until the
    // whole of it is kept.
    while (claim.name.size() > kPostgresNameBytes) {
        cut = cutAtCharacter(cut, cut.size() - 1);
        claim = names.claim(cut, owner);
    }
    claim.wanted = wanted;
    return claim;
}

std::string quotedPostgresName(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}

std::string postgresColumnType(const engine::FieldDef& field) {
    using namespace engine;
    if (isDecimalTextField(field)) {
        // The width holds the sign and the point.
        if (field.decimals <= 0) return integerColumnFor(std::max(field.width, 1));
        const int digits = std::max(field.width - 1, field.decimals);
        return "NUMERIC(" + std::to_string(digits) + ", " + std::to_string(field.decimals) + ")";
    }
    if (isTextContentsKind(field.type)) return "TEXT";
    if (isBinaryContentsKind(field.type)) return "BYTEA";
    switch (field.type) {
    case ftSmallint: return "SMALLINT";
    case ftInteger: case ftWord: case ftAutoInc: return "INTEGER";
    case ftLargeint: return "BIGINT";
    case ftBoolean: return "BOOLEAN";
    case ftFloat: return field.singlePrecision ? "REAL" : "DOUBLE PRECISION";
    case ftCurrency: return "DOUBLE PRECISION";
    case ftBCD: case ftFMTBcd: return "NUMERIC";
    case ftDate: return "DATE";
    case ftTime: return "TIME";
    case ftDateTime: case ftTimeStamp: return "TIMESTAMP";
    case ftBytes: case ftVarBytes: return "BYTEA";
    default: return "TEXT";
    }
}

void PostgresRows::beginTable(const ExportTable& table) {
    cells_.emplace(table);
    quotedTable_ = quotedPostgresName(table.name);
    create_ = "CREATE TABLE " + quotedTable_ + " (";
    copy_ = "COPY " + quotedTable_ + " (";
    binaryColumns_.clear();
    vel::UniqueNames columns;
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const engine::FieldDef& field = table.fields[i];
        const std::string column = quotedPostgresName(claimPostgresName(columns, field.name).name);
        const std::string type = postgresColumnType(field);
        create_ += (i > 0 ? ",\n    " : "\n    ") + column + " " + type;
        copy_ += (i > 0 ? ", " : "") + column;
        binaryColumns_.push_back(type == "BYTEA");
    }
    create_ += "\n)";
    // Into a table made in the same transaction, the rows go in frozen:
    // no later scan (the count of the rows among them) rewrites each page
    // to mark its rows committed.
    copy_ += ") FROM STDIN WITH (FREEZE)";
}

// Each cell asks for its room once its text is known.
void PostgresRows::convertRecord(ExportRecord& record, vel::ByteBuffer& out) const {
    const std::size_t count = cells_->size();
    for (std::size_t i = 0; i < count; ++i) {
        Cell cell = cells_->read(record, i);
        const char end = i + 1 < count ? '\t' : '\n';
        // PostgreSQL's text holds no NUL: text read whole (a formatted
        // memo) that has one goes in as base64, as bytes in a text column
        // do (a text memo that holds bytes, as the text exports write it).
        const bool nul = cell.type == Cell::Type::Text && !cell.forms && cell.text.find('\0') != std::string_view::npos;
        if (nul) record.note(i, "kept as base64 text: the text holds a NUL, which PostgreSQL's text cannot");
        if (nul || (cell.type == Cell::Type::Bytes && !binaryColumns_[i])) {
            std::string& text = record.binaryText();
            text.clear();
            vel::appendBase64(text, cell.text);
            cell.type = Cell::Type::Text;
            cell.text = text;
            cell.forms = nullptr;
        }
        const ByteForms& forms = (cell.forms ? *cell.forms : utf8Forms()).copy;
        std::size_t most = kCellExtraBytes + std::max(kMostRealBytes, kMostIntegerBytes);
        if (cell.type == Cell::Type::Text) most += forms.mostBytes(cell.text.size());
        if (cell.type == Cell::Type::Decimal || cell.type == Cell::Type::Integer) most += cell.text.size();
        if (cell.type == Cell::Type::Bytes) most += 2 * cell.text.size();
        char* p = out.room(most);
        switch (cell.type) {
        case Cell::Type::Null: p = putBytes(p, "\\N"); break;
        case Cell::Type::Integer:
            p = cell.text.empty() ? std::to_chars(p, p + kMostIntegerBytes, cell.integer).ptr : putBytes(p, cell.text);
            break;
        case Cell::Type::Boolean: *p++ = cell.integer ? 't' : 'f'; break;
        // PostgreSQL reads "NaN", "Infinity" and "-Infinity" as such.
        case Cell::Type::Real: p = writeReal(p, cell.real); break;
        case Cell::Type::Decimal: p = putBytes(p, cell.text); break;
        case Cell::Type::Text:
            if (isDateKind(cells_->kind(i))) {
                p = writeDate(p, cell.text);
            } else {
                bool quoted = false;
                p = forms.write(p, cell.text, quoted);
            }
            break;
        case Cell::Type::Bytes: p = writeBytea(p, cell.text); break;
        }
        *p++ = end;
        out.commit(p);
    }
}

}  // namespace exports
