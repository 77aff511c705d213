// Numbers written from their stored digits must be the text the parsed
// value gives (appendGeneralNumber, appendInteger of the whole number), and
// the two must refuse the same texts: on edge values and on random stored
// texts of every width and number of decimals.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/stored_field.h"
#include "page/number_text.h"

namespace {

struct Separator {
    char32_t character;
    std::string utf8;
};
const Separator kSeparators[] = {{U'.', "."}, {U',', ","}, {U'\u00B7', "\xC2\xB7"}, {U'\0', ""}};

// The text from the parsed value, or "refused".
std::string parsedText(const std::string& text, engine::TFieldType kind, const Separator& separator) {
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

std::string storedDigitsText(const std::string& text, engine::TFieldType kind, const Separator& separator) {
    const std::optional<engine::StoredDecimalText> d = engine::plainStoredDecimalText(text);
    if (!d) return "refused";
    std::string out(page::kMostStoredDecimalBytes + separator.utf8.size(), '\0');
    char* end = nullptr;
    if (kind == engine::ftFloat)
        end = page::writeGeneralDecimal(out.data(), *d, separator.utf8);
    else if (d->isWholeNumber(kind))
        end = page::writeWholeNumber(out.data(), *d);
    else
        return "refused";
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

void expectTheParsedText(const std::string& text) {
    for (const engine::TFieldType kind : {engine::ftFloat, engine::ftSmallint, engine::ftInteger}) {
        for (const Separator& separator : kSeparators) {
            EXPECT_EQ(storedDigitsText(text, kind, separator), parsedText(text, kind, separator))
                << "\"" << text << "\" as kind " << kind << " with separator \"" << separator.utf8 << "\"";
        }
    }
}

}  // namespace

TEST(StoredNumberText, EdgeValuesGiveTheTextOfTheParsedValue) {
    const std::vector<std::string> cases = {
        "0", "-0", "000", "-000.000", ".5", "-.5", "5.", "-5.", "0.0001", "-0.0001", "0.00001", "0.000010",
        "0.00012345678901", "123456789012345", "-123456789012345", "1234567890123456", "12345678901234.5",
        "1234567890123.45600", "000000000000007", "0000000000000007", "100000000000000", "100.000", "-0.5",
        "007.0700", "32767", "32768", "-32768", "-32769", "2147483647", "2147483648", "-2147483648",
        "-2147483649", "12.0", "12.5", "-", "+", ".", "-.", "", " ", "1 2", std::string("1\0", 2), "***",
        "1e5", "1E-5", "1,5", "1.5.1", "--1", "+1", "nan"};
    for (const std::string& text : cases) expectTheParsedText(text);
}

TEST(StoredNumberText, RandomStoredTextsGiveTheTextOfTheParsedValue) {
    std::mt19937_64 random(1812);
    const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::string strays = " +-.,eE*";
    for (int i = 0; i < 200000; ++i) {
        // As dBASE stores a field of `width` with `decimals`, with leading
        // zeros now and then, and a stray character now and then.
        const std::size_t width = 1 + below(20);
        const std::size_t decimals = width > 2 ? below(width - 1) : 0;
        std::string text;
        const std::size_t digits = 1 + below(width);
        for (std::size_t d = 0; d < digits; ++d) text += static_cast<char>('0' + (below(3) == 0 ? 0 : below(10)));
        if (decimals > 0 && decimals < text.size()) text.insert(text.size() - decimals, 1, '.');
        if (below(3) == 0) text.insert(0, 1, '-');
        if (below(20) == 0) text[below(text.size())] = strays[below(strays.size())];
        expectTheParsedText(text);
        if (HasFailure()) break;
    }
}
