// The field types of the dBASE family: one table from type letter (with the
// dialect and width, where the same letter means different things) to the
// kind the field reports, the widths it may have, its decoder and the form
// its bytes are stored in.
#pragma once

#include <optional>
#include <string>

#include "engine/drivers/dbase/dbase_layout.h"
#include "engine/drivers/dbase/dbase_values.h"
#include "engine/field_type.h"
#include "engine/stored_field.h"

namespace engine::dbase {

// How one field is read.
struct FieldType {
    TFieldType kind;
    DecodeFunction decode;
    StoredForm form;
};

// The kind and decoder of a field; nullopt for type letters this engine
// does not know (such fields are left out of the field list, as the table
// component leaves out fields it has no field class for) and for hidden
// system fields (_NullFlags, _DBASELOCK). Throws a header error naming the
// field when its width cannot hold its type.
std::optional<FieldType> fieldTypeOf(const FieldLayout& field, Dialect dialect, const std::string& path);

// Whether the field is one of the table's own bookkeeping (_NullFlags,
// _DBASELOCK, a Visual FoxPro system column), never part of its data.
bool isHiddenSystemField(const FieldLayout& field);

}  // namespace engine::dbase
