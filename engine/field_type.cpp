#include "engine/field_type.h"

#include <array>

namespace engine {

std::string_view fieldTypeName(TFieldType t) {
    static constexpr std::array<std::string_view, ftFMTBcd + 1> names = {
        "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float",
        "Currency", "BCD", "Date", "Time", "DateTime", "Bytes", "VarBytes",
        "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo", "ParadoxOle", "dBaseOle",
        "TypedBinary", "Cursor", "FixedChar", "WideString", "Largeint", "ADT",
        "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
        "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd"};
    return t <= ftFMTBcd ? names[t] : names[ftUnknown];
}

}  // namespace engine
