// Numbers written from their stored bytes must be the text the parsed
// value gives (appendGeneralNumber, appendInteger of the whole number), and
// the two must refuse the same fields and find the same ones blank: on edge
// values and on random stored fields of every width and number of
// decimals, padded as writers pad them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/stored_cell.h"
#include "page/number_text.h"

namespace {

struct Separator {
    char32_t character;
    std::string utf8;
};
const Separator kSeparators[] = {{U'.', "."}, {U',', ","}, {U'\u00B7', "\xC2\xB7"}, {U'\0', ""}};

engine::Bytes bytesOf(const std::string& field) {
    return {reinterpret_cast<const std::uint8_t*>(field.data()), field.size()};
}

// The text from the parsed value of the field, "null" for a blank one, or
// "refused".
std::string parsedText(const std::string& field, engine::TFieldType kind, const Separator& separator) {
    const std::string_view text = engine::unpaddedNumber(bytesOf(field));
    if (text.empty()) return "null";
    const std::optional<engine::StoredDecimal> d = engine::plainStoredDecimal(text);
    if (!d) return "refused";
    std::string out;
    if (kind == engine::ftFloat) {
        page::RegionalSettings settings;
        settings.decimalSeparator = separator.character;
        page::appendGeneralNumber(out, d->value(), settings);
        return out;
    }
    const std::optional<std::int64_t> whole = d->wholeNumber(kind);
    if (!whole) return "refused";
    page::appendInteger(out, *whole);
    return out;
}

// The engine's cell of the field.
engine::StoredCell storedCell(const std::string& field, engine::TFieldType kind) {
    const engine::StoredField stored = engine::storedFieldOf(engine::StoredForm::AsciiNumber, kind, 0,
                                                             static_cast<std::uint32_t>(field.size()));
    return engine::takeStoredCell(stored, reinterpret_cast<const std::uint8_t*>(field.data()),
                                  [](const engine::StoredCell& cell) { return cell; });
}

// The text written from the engine's cell of the field.
std::string storedDigitsText(const std::string& field, engine::TFieldType kind, const Separator& separator) {
    const engine::StoredCell cell = storedCell(field, kind);
    if (cell.kind == engine::StoredCell::Kind::Unread) return "refused";
    if (cell.kind == engine::StoredCell::Kind::Null) return "null";
    std::string out(page::kMostStoredDecimalBytes + separator.utf8.size(), '\0');
    const char* end = page::writeStoredNumber(out.data(), cell.decimal, separator.utf8);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

// A field's number without its padding, byte by byte.
std::string_view simplyUnpadded(const std::string& field) {
    const auto padding = [](char c) { return c == ' ' || c == '\0'; };
    std::size_t begin = 0, end = field.size();
    while (begin < end && padding(field[begin])) ++begin;
    while (end > begin && padding(field[end - 1])) --end;
    if (begin < end && field[begin] == '+') ++begin;
    return std::string_view(field).substr(begin, end - begin);
}

void expectTheParsedText(const std::string& field) {
    ASSERT_EQ(engine::unpaddedNumber(bytesOf(field)), simplyUnpadded(field)) << "\"" << field << "\"";
    for (const engine::TFieldType kind : {engine::ftFloat, engine::ftSmallint, engine::ftInteger}) {
        for (const Separator& separator : kSeparators) {
            EXPECT_EQ(storedDigitsText(field, kind, separator), parsedText(field, kind, separator))
                << "\"" << field << "\" as kind " << kind << " with separator \"" << separator.utf8 << "\"";
        }
    }
    // The exports read whole numbers through the digits as the text holds
    // them: they take what the parsed path takes.
    const std::string_view text = engine::unpaddedNumber(bytesOf(field));
    const std::optional<engine::StoredDecimalText> digits = engine::plainStoredDecimalText(text);
    const std::optional<engine::StoredDecimal> parsed = engine::plainStoredDecimal(text);
    ASSERT_EQ(digits.has_value(), parsed.has_value()) << "\"" << field << "\"";
    if (!digits) return;
    for (const engine::TFieldType kind : {engine::ftSmallint, engine::ftInteger})
        EXPECT_EQ(digits->isWholeNumber(kind), parsed->wholeNumber(kind).has_value()) << "\"" << field << "\"";
}

}  // namespace

TEST(StoredNumberText, EdgeValuesGiveTheTextOfTheParsedValue) {
    using namespace std::string_literals;
    const std::vector<std::string> cases = {
        "0", "-0", "000", "-000.000", ".5", "-.5", "5.", "-5.", "0.0001", "-0.0001", "0.00001", "0.000010",
        "0.00012345678901", "-.000000000000001", "123456789012345", "-123456789012345", "1234567890123456",
        "12345678901234.5", "1234567890123.45600", "000000000000007", "0000000000000007", "100000000000000",
        "100.000", "-0.5", "007.0700", "32767", "32768", "-32768", "-32769", "2147483647", "2147483648",
        "-2147483648", "-2147483649", "12.0", "12.5", "-", "+", ".", "-.", "+.", "", " ", "1 2", "1\0"s, "***",
        "1e5", "1E-5", "1,5", "1.5.1", "--1", "+1", "+-1", "-+1", "++1", "nan", "  -0  ", "\0\0 12.50"s,
        " + ", "+ 5", " 1.5\0"s, "\0\0\0\0"s, "   32767", "-32768   ", "  +000.10  ", "1 .5", " 12 3 ",
        "\x80", "5\xB7" "5", "        ", "      \0\0 7", "7        \0       ", "\0 \0 \0 \0 1 \0 \0 \0 \0 ",
        "          -12.5          ", "1234567 ", " 1234567", "12345678"};
    for (const std::string& field : cases) expectTheParsedText(field);
}

TEST(StoredNumberText, RandomStoredFieldsGiveTheTextOfTheParsedValue) {
    std::mt19937_64 random(1812);
    const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::string strays = " +-.,eE*";
    const std::string padding("  \0", 3);
    for (int i = 0; i < 200000; ++i) {
        // As dBASE stores a field of `width` with `decimals`, with leading
        // zeros now and then, a stray character now and then, and padding
        // of blanks or NULs on either side.
        const std::size_t width = 1 + below(20);
        const std::size_t decimals = width > 2 ? below(width - 1) : 0;
        std::string text;
        const std::size_t digits = 1 + below(width);
        for (std::size_t d = 0; d < digits; ++d) text += static_cast<char>('0' + (below(3) == 0 ? 0 : below(10)));
        if (decimals > 0 && decimals < text.size()) text.insert(text.size() - decimals, 1, '.');
        if (below(3) == 0) text.insert(0, 1, '-');
        if (below(10) == 0) text.insert(0, 1, '+');
        if (below(20) == 0) text[below(text.size())] = strays[below(strays.size())];
        for (std::size_t pad = below(4) == 0 ? below(20) : below(4); pad > 0; --pad)
            text.insert(0, 1, padding[below(padding.size())]);
        for (std::size_t pad = below(4) == 0 ? below(20) : below(3); pad > 0; --pad)
            text += padding[below(padding.size())];
        expectTheParsedText(text);
        if (HasFailure()) break;
    }
}
