/*
 * Maps the type names in an XML table's schema to the engine's field kinds. packetKind searches a
 * table, ignoring the case of ASCII letters, and gives nullopt for an unknown type so that the
 * caller can refuse the field. adoKind compares exactly and always gives a kind, text being its
 * answer to a name it does not list.
 */
#include "engine/drivers/xml/xml_field_kinds.h"

#include "common/ascii_case.h"

namespace engine::xml_kinds {

namespace {

struct PacketType {
    std::string_view fieldtype;
    std::string_view subtype;  // empty: any subtype not listed
    TFieldType kind;
};

// The first match wins, so a row with an empty subtype must stand after the others of its
// fieldtype. Were {"i4", ""} placed before {"i4", "Autoinc"}, an Autoinc field would come out as
// ftInteger. As it stands, "bin.hex" with "Text" gives ftMemo, and with an unlisted subtype
// ftVarBytes.
constexpr PacketType kPacketTypes[] = {
    {"string", "Guid", ftGuid},          {"string", "", ftString},
    {"string.uni", "", ftWideString},    {"i1", "", ftSmallint},
    {"ui1", "", ftSmallint},             {"i2", "", ftSmallint},
    {"ui2", "", ftWord},                 {"i4", "Autoinc", ftAutoInc},
    {"i4", "", ftInteger},               {"ui4", "", ftLargeint},
    {"i8", "", ftLargeint},              {"r4", "", ftFloat},
    {"r8", "Money", ftCurrency},         {"r8", "", ftFloat},
    {"fixed", "", ftBCD},                {"fixedFMT", "", ftFMTBcd},
    {"boolean", "", ftBoolean},          {"date", "", ftDate},
    {"time", "", ftTime},                {"dateTime", "", ftDateTime},
    {"SQLdateTime", "", ftTimeStamp},    {"bin.hex", "Binary", ftBlob},
    {"bin.hex", "Text", ftMemo},         {"bin.hex", "WideText", ftMemo},
    {"bin.hex", "Formatted", ftFmtMemo}, {"bin.hex", "Graphics", ftGraphic},
    {"bin.hex", "TypedBinary", ftTypedBinary}, {"bin.hex", "Ole", ftParadoxOle},
    {"bin.hex", "", ftVarBytes},
};

}  // namespace

std::optional<TFieldType> packetKind(std::string_view fieldtype, std::string_view subtype) {
    for (const PacketType& t : kPacketTypes)
        if (vel::equalsIgnoreAsciiCase(t.fieldtype, fieldtype) &&
            (t.subtype.empty() || vel::equalsIgnoreAsciiCase(t.subtype, subtype)))
            return t.kind;
    return std::nullopt;
}

TFieldType adoKind(std::string_view type, std::string_view dbtype, bool isLong) {
    // isLong is tested before dbtype: a long "wstr" column is ftMemo, not ftWideString.
    if (type == "string") return isLong ? ftMemo : (dbtype == "wstr" ? ftWideString : ftString);
    if (type == "bin.hex") return isLong ? ftBlob : ftVarBytes;
    if (type == "boolean") return ftBoolean;
    if (type == "i1" || type == "ui1" || type == "i2") return ftSmallint;
    if (type == "ui2") return ftWord;
    if (type == "int" || type == "i4") return ftInteger;
    if (type == "ui4" || type == "i8" || type == "ui8") return ftLargeint;
    if (type == "r4" || type == "r8" || type == "float") return ftFloat;
    // Here dbtype decides: "currency" gives ftCurrency, "numeric" ftBCD, and a missing or other
    // one ftFloat.
    if (type == "number") {
        if (dbtype == "currency") return ftCurrency;
        if (dbtype == "numeric" || dbtype == "decimal") return ftBCD;
        return ftFloat;
    }
    if (type == "dateTime" || type == "dateTime.tz") return ftDateTime;
    if (type == "date") return ftDate;
    if (type == "time" || type == "time.tz") return ftTime;
    if (type == "uuid") return ftGuid;
    return ftString;  // a variant column: its values are text
}

}  // namespace engine::xml_kinds
