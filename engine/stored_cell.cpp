/*
 * Maps a stored form to the kind of cell takeStoredCell() makes for its present values, without
 * reading a record, so the two switches must agree form by form.
 */
#include "engine/stored_cell.h"

namespace engine {

StoredCell::Kind cellKindOf(StoredForm form) {
    using Kind = StoredCell::Kind;
    switch (form) {
    case StoredForm::ReadOnly: break;
    case StoredForm::BlankPaddedText: case StoredForm::NulEndedText: return Kind::Text;
    case StoredForm::AsciiNumber: return Kind::Decimal;
    case StoredForm::AsciiReal: return Kind::RealDecimal;
    case StoredForm::AsciiDate: return Kind::DateDigits;
    case StoredForm::AsciiLogical: case StoredForm::FlagByte: return Kind::Boolean;
    case StoredForm::FlippedShort: case StoredForm::FlippedLong: case StoredForm::LeLong: return Kind::Integer;
    // Currency is Real, not Integer, because storedLeCurrency() divides the stored integer by
    // 10000: 12345 becomes 1.2345.
    case StoredForm::FlippedDouble: case StoredForm::LeDouble: case StoredForm::LeCurrency: return Kind::Real;
    case StoredForm::FlippedDay: return Kind::Date;
    case StoredForm::FlippedTime: return Kind::Time;
    case StoredForm::FlippedTimestamp: case StoredForm::FoxDateTime: return Kind::DateTime;
    case StoredForm::MemoBlock: return Kind::Content;
    }
    // ReadOnly breaks out to here, as would a value outside the enumerators.
    return Kind::Unread;
}

}  // namespace engine
