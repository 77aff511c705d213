// One value as a cell of the text formats (CSV, JSON Lines): its text and
// what it is, so that each format writes it in its own syntax.
#pragma once

#include <string>

#include "export/blob_files.h"
#include "export/export_writer.h"

namespace exports {

struct TextCell {
    enum class Type { Null, String, Number, Boolean };
    Type type = Type::Null;
    // String: the text; Number: a plain decimal or a double's shortest text,
    // exact; Boolean: "true" or "false".
    std::string text;
};

// The cell of field `field` of the current record. Binary contents are
// base64 text, or with `blobs` written to a file whose relative path is the
// text. A number that a double would not read back exactly (more digits
// than a double holds, infinity, NaN) is a String.
void readTextCell(ExportRecord& record, std::size_t field, engine::TFieldType kind, BlobFiles* blobs,
                  TextCell& cell);

}  // namespace exports
