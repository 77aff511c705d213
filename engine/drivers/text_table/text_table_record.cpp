#include "engine/drivers/text_table/text_table_record.h"

#include <array>
#include <cstring>

#include "engine/drivers/text_table/text_lines.h"
#include "engine/drivers/text_table/text_table_values.h"

namespace engine {

namespace {

// Room for a plain decimal's sign, fifteen digits and its point, and more.
constexpr std::uint32_t kNumberSlot = 20;
constexpr std::uint32_t kDateSlot = 8;

StoredForm formOf(TFieldType kind) {
    switch (kind) {
    case ftString: return StoredForm::NulEndedText;
    case ftSmallint: case ftInteger: return StoredForm::AsciiNumber;
    // The exports print a text table's float as the number it reads, not
    // as its digits.
    case ftFloat: return StoredForm::AsciiReal;
    case ftDate: return StoredForm::AsciiDate;
    case ftBoolean: return StoredForm::AsciiLogical;
    default: return StoredForm::ReadOnly;
    }
}

std::uint32_t slotWidth(StoredForm form, std::size_t width) {
    switch (form) {
    case StoredForm::NulEndedText: return static_cast<std::uint32_t>(width);
    case StoredForm::AsciiNumber: case StoredForm::AsciiReal: return kNumberSlot;
    case StoredForm::AsciiDate: return kDateSlot;
    case StoredForm::AsciiLogical: return 1;
    default: return 0;
    }
}

// An empty value may come with no bytes behind it at all, which memcpy may
// not be handed.
void copyText(std::uint8_t* at, std::string_view text) {
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
}

// The two digits of 0 to 99, two at a time: every date of a table is
// written here.
constexpr auto kTwoDigits = [] {
    std::array<char, 200> digits{};
    for (int i = 0; i < 100; ++i) {
        digits[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        digits[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return digits;
}();

void writeTwoDigits(std::uint8_t* at, int value) {
    std::memcpy(at, &kTwoDigits[static_cast<std::size_t>(2 * value)], 2);
}

bool layOutValue(const StoredField& field, std::string_view raw, std::uint8_t* at) {
    switch (field.form) {
    case StoredForm::NulEndedText: {
        const std::string_view text = trimTrailingBlanks(raw.substr(0, raw.find('\0')));
        if (text.size() > field.width) return false;
        copyText(at, text);
        // The text ends at its first NUL.
        if (text.size() < field.width) at[text.size()] = 0;
        return true;
    }
    case StoredForm::AsciiNumber: case StoredForm::AsciiReal: {
        // The decoder gives what read() gives for the text, or leaves it
        // to read(); but it drops a '+' and NULs at the ends, which read()
        // refuses after a '+' and at all.
        const std::string_view text = trimBlanks(raw);
        if (text.size() > field.width) return false;
        if (!text.empty() && (text.front() == '+' || text.front() == '\0' || text.back() == '\0')) return false;
        copyText(at, text);
        std::memset(at + text.size(), ' ', field.width - text.size());
        return true;
    }
    case StoredForm::AsciiDate: {
        const std::string_view text = trimBlanks(raw);
        if (text.empty()) {
            std::memset(at, ' ', kDateSlot);
            return true;
        }
        const std::optional<CivilDate> date = parseTextDate(text);
        if (!date || date->year < 1 || date->year > 9999) return false;
        writeTwoDigits(at, date->year / 100);
        writeTwoDigits(at + 2, date->year % 100);
        writeTwoDigits(at + 4, date->month);
        writeTwoDigits(at + 6, date->day);
        return true;
    }
    case StoredForm::AsciiLogical: {
        const std::string_view text = trimBlanks(raw);
        if (text.empty()) {
            *at = ' ';
            return true;
        }
        const std::optional<bool> value = parseTextBoolean(text);
        if (!value) return false;
        *at = *value ? 'T' : 'F';
        return true;
    }
    default: return true;
    }
}

}  // namespace

TextTableRecord::TextTableRecord(const TextTableSchema& schema, const CodePage& codePage) {
    for (const TextTableField& f : schema.fields) {
        const StoredForm form = formOf(f.type);
        const std::uint32_t width = slotWidth(form, f.width);
        fields_.push_back(width == 0 ? StoredField{}
                                     : storedFieldOf(form, f.type, static_cast<std::uint32_t>(size_), width, &codePage));
        size_ += fields_.back().form == StoredForm::ReadOnly ? 0 : width;
    }
}

bool TextTableRecord::layOut(const std::vector<std::string_view>& values, std::uint8_t* record) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (!layOutValue(fields_[i], values[i], record + fields_[i].offset)) return false;
    return true;
}

}  // namespace engine
