#include "engine/drivers/text_table/text_table_record.h"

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

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// [-]digits: a whole number both read() and the stored decimal read alike
// and every output prints alike.
bool isPlainWholeNumber(std::string_view text) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    if (i == text.size()) return false;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i == text.size();
}

// An empty value may come with no bytes behind it at all, which memcpy may
// not be handed.
void copyText(std::uint8_t* at, std::string_view text) {
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
}

void writeDigits(std::uint8_t* at, int value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = static_cast<std::uint8_t>('0' + value % 10);
}

bool layOutValue(const StoredField& field, std::string_view raw, std::uint8_t* at) {
    switch (field.form) {
    case StoredForm::NulEndedText: {
        const std::string_view text = trimTrailingBlanks(raw.substr(0, raw.find('\0')));
        if (text.size() > field.width) return false;
        copyText(at, text);
        std::memset(at + text.size(), 0, field.width - text.size());
        return true;
    }
    case StoredForm::AsciiNumber: {
        const std::string_view text = trimBlanks(raw);
        if (text.size() > field.width || (!text.empty() && !isPlainWholeNumber(text))) return false;
        copyText(at, text);
        std::memset(at + text.size(), ' ', field.width - text.size());
        return true;
    }
    case StoredForm::AsciiReal: {
        // A plain decimal reads as read() reads it: a '+', an exponent or
        // more digits than a double keeps are left to read().
        const std::string_view text = trimBlanks(raw);
        if (!text.empty() && !plainStoredDecimalText(text)) return false;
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
        writeDigits(at, date->year, 4);
        writeDigits(at + 4, date->month, 2);
        writeDigits(at + 6, date->day, 2);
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
