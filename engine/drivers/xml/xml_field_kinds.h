// The field kinds of XML tables: a data packet's FIELD fieldtype and
// SUBTYPE, an ADO recordset's dt:type, rs:dbtype and rs:long.
#pragma once

#include <optional>
#include <string_view>

#include "engine/field_type.h"

namespace engine::xml_kinds {

// The kind of a data packet's field; nullopt for a type this engine does
// not read.
std::optional<TFieldType> packetKind(std::string_view fieldtype, std::string_view subtype);

// The kind of an ADO recordset's column.
TFieldType adoKind(std::string_view type, std::string_view dbtype, bool isLong);

}  // namespace engine::xml_kinds
