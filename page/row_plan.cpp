#include "page/row_plan.h"

#include "page/cell_text.h"
#include "page/number_text.h"
#include "page/page_encoding.h"

namespace page {

using engine::StoredForm;

RowPlan::RowPlan(const std::vector<engine::TFieldType>& kinds, const std::vector<engine::StoredField>& stored,
                 const RegionalSettings& settings)
    : settings_(settings), date_(DateWriter::compile(settings.shortDateFormat, settings)) {
    std::string separator;
    appendSeparator(separator, settings.decimalSeparator);
    std::string pageSeparator;
    appendPageText(pageSeparator, separator, true);
    plainNumbers_ = separator == pageSeparator;

    for (std::size_t i = 0; i < kinds.size(); ++i) {
        Field field;
        field.kind = kinds[i];
        if (i < stored.size()) {
            const engine::StoredField& s = stored[i];
            field.form = engine::directForm(s.form, field.kind);
            field.offset = s.offset;
            field.width = s.width;
            switch (field.form) {
            case StoredForm::BlankPaddedText: case StoredForm::NulEndedText:
                field.text = s.codePage ? SingleBytePageText::of(*s.codePage) : nullptr;
                if (field.text) field.writer = Writer::Text;
                break;
            case StoredForm::AsciiNumber: field.writer = Writer::Number; break;
            case StoredForm::AsciiDate: field.writer = Writer::Date; break;
            case StoredForm::AsciiLogical: field.writer = Writer::Logical; break;
            // The binary forms go through read() for now.
            case StoredForm::FlippedShort: case StoredForm::FlippedLong: case StoredForm::FlippedDouble:
            case StoredForm::FlippedDay: case StoredForm::FlippedTime: case StoredForm::FlippedTimestamp:
            case StoredForm::FlagByte: case StoredForm::LeLong: case StoredForm::LeDouble:
            case StoredForm::LeCurrency: case StoredForm::FoxDateTime: case StoredForm::ReadOnly:
                break;
            }
        }
        fields_.push_back(field);
    }
}

void RowPlan::appendRow(PageLines& lines, engine::TableDriver& cursor, RowScratch& scratch) const {
    std::string& out = lines.buffer();
    out += "<tr>\r\n";
    const std::uint8_t* record = cursor.recordBytes();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& field = fields_[i];
        out += "<td>";
        const std::size_t start = out.size();
        switch (field.writer) {
        case Writer::Text:
            field.text->append(out, engine::storedText(field.form, engine::bytesAt(record, field.offset, field.width)));
            break;
        case Writer::Number:
            if (!appendNumber(out, field, record, scratch)) appendReadCell(out, field, i, cursor, scratch);
            break;
        case Writer::Date: appendStoredDate(out, field, record, scratch); break;
        case Writer::Logical:
            switch (record[field.offset]) {
            case 'T': case 't': case 'Y': case 'y': out += "True"; break;
            case 'F': case 'f': case 'N': case 'n': out += "False"; break;
            default: break;
            }
            break;
        case Writer::Read: appendReadCell(out, field, i, cursor, scratch); break;
        }
        // An empty display text shows as the placeholder.
        if (out.size() == start) out += '_';
        out += "</td>\r\n";
    }
    out += "</tr>\r\n";
    lines.linesWritten(fields_.size() + 2);
}

bool RowPlan::appendNumber(std::string& out, const Field& field, const std::uint8_t* record,
                           RowScratch& scratch) const {
    const std::string_view number = engine::unpaddedNumber(engine::bytesAt(record, field.offset, field.width));
    if (number.empty()) return true;  // blank: null
    const std::optional<engine::StoredDecimal> d = engine::plainStoredDecimal(number);
    if (!d) return false;
    if (field.kind == engine::ftFloat) {
        if (plainNumbers_) {
            appendGeneralDecimal(out, d->negative, d->digits, d->decimals, settings_);
        } else {
            scratch.text.clear();
            appendGeneralDecimal(scratch.text, d->negative, d->digits, d->decimals, settings_);
            appendPageText(out, scratch.text, true);
        }
        return true;
    }
    const std::optional<std::int64_t> whole = d->wholeNumber(field.kind);
    if (!whole) return false;
    appendInteger(out, *whole);
    return true;
}

void RowPlan::appendStoredDate(std::string& out, const Field& field, const std::uint8_t* record,
                               RowScratch& scratch) const {
    const std::optional<engine::CivilDate> date =
        engine::storedDateText(engine::bytesAt(record, field.offset, field.width));
    if (!date) return;  // blank or impossible: null
    if (date_) return date_->append(out, *date);
    scratch.value.setDate(*date);
    appendValueText(out, field.kind, scratch);
}

void RowPlan::appendReadCell(std::string& out, const Field& field, std::size_t index, engine::TableDriver& cursor,
                             RowScratch& scratch) const {
    cursor.read(index, scratch.value);
    const engine::Value& value = scratch.value;
    if (field.kind == engine::ftDate && date_ && value.state == engine::Value::State::Present)
        return date_->append(out, value.date);
    appendValueText(out, field.kind, scratch);
}

void RowPlan::appendValueText(std::string& out, engine::TFieldType kind, RowScratch& scratch) const {
    if (showsTextAsIs(kind)) return appendPageText(out, textAsShown(scratch.value), true);
    scratch.text.clear();
    appendDisplayText(scratch.text, kind, scratch.value, settings_);
    appendPageText(out, scratch.text, true);
}

}  // namespace page
