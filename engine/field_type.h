// The field kinds a table can report, in their traditional order, and the
// names the BLOB markers are built from.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

enum TFieldType : std::uint8_t {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
    ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes,
    ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
    ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
    ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};

// BLOB kinds report only whether they hold content.
constexpr bool isBlobKind(TFieldType t) {
    switch (t) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob:
        return true;
    default:
        return false;
    }
}

// Kinds whose value is short text (Value::text).
constexpr bool isTextKind(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftGuid;
}

// BLOB kinds holding text: their contents are given decoded, as UTF-8.
constexpr bool isTextMemoKind(TFieldType t) { return t == ftMemo || t == ftFmtMemo || t == ftOraClob; }

// Kinds whose values are contents (bytes or memo text) rather than numbers,
// dates or short text: the page shows a marker for them.
constexpr bool hasContents(TFieldType t) { return isBlobKind(t) || t == ftBytes || t == ftVarBytes; }

// Kind name as used in diagnostics and BLOB markers ("Memo", "Blob", ...).
std::string_view fieldTypeName(TFieldType t);

}  // namespace engine
