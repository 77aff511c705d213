/*
 * Runs a table through the CSV or JSON Lines writer, whose sink appends each piece it is handed to
 * one string, which is then returned.
 */
#include "support/export_text.h"

#include <memory>

#include "export/text_writers.h"

namespace testing_support {

std::string exportText(engine::TTable& table, bool csv, std::vector<std::string>* notes,
                       const exports::ExportPlan& plan, const std::string& name) {
    std::string out;
    const exports::ByteSink sink = [&out](std::string_view piece) { out += piece; };
    std::unique_ptr<exports::ExportWriter> writer;
    if (csv)
        writer = std::make_unique<exports::CsvWriter>(sink);
    else
        writer = std::make_unique<exports::JsonLinesWriter>(sink);
    std::vector<std::string> lost = exports::exportTable(table, name, *writer, {}, plan);
    // Replaces whatever the caller's list held, so notes of an earlier export don't pile up.
    if (notes) *notes = lost;
    return out;
}

}  // namespace testing_support
