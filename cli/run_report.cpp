#include "cli/run_report.h"

#include <nlohmann/json.hpp>

#include "common/utf8.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

std::string hexBytes(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

Json orNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

Json codePage(const engine::TableFacts& facts) {
    if (facts.codePage.empty()) return nullptr;
    Json page = Json::object();
    page["name"] = facts.codePage;
    page["number"] = facts.codePageNumber != 0 ? Json(facts.codePageNumber) : Json(nullptr);
    page["source"] = orNull(engine::codePageSourceName(facts.codePageSource));
    return page;
}

Json entry(const TableResult& result) {
    const bool hasPage = !result.page.empty();
    Json object = Json::object();
    object["path"] = result.path;
    if (!vel::isUtf8(result.path)) object["path_bytes"] = hexBytes(result.path);
    if (!result.innerTable.empty()) object["table"] = result.innerTable;
    object["page"] = orNull(result.page);
    object["status"] = statusName(result.status);
    object["format"] = orNull(result.facts.format);
    object["code_page"] = codePage(result.facts);
    object["records"] = hasPage ? Json(result.records) : Json(nullptr);
    object["fields"] = hasPage ? Json(result.fields) : Json(nullptr);
    object["page_bytes"] = hasPage ? Json(result.pageBytes) : Json(nullptr);
    object["messages"] = result.messages;
    if (result.status == TableResult::Status::Salvaged) {
        Json salvage = Json::object();
        salvage["problems"] = result.salvage.lines();
        Json lost = Json::object();
        for (const auto& [field, count] : result.salvage.valuesLost()) lost[field] = count;
        salvage["values_lost"] = lost;
        salvage["lines_skipped"] = result.salvage.linesSkipped();
        salvage["records_recovered"] = result.records;
        // Null when more may be lost than the table counts.
        salvage["records_lost"] =
            result.salvage.recordsUncounted() ? Json(nullptr) : Json(result.salvage.recordsLost());
        Json ranges = Json::array();
        for (const engine::ByteRange& range : result.salvage.bytesSkipped())
            ranges.push_back(Json::object({{"from", range.from}, {"to", range.to}}));
        salvage["bytes_skipped"] = std::move(ranges);
        object["salvage"] = salvage;
    }
    return object;
}

Json intOrNull(int number) { return number < 0 ? Json(nullptr) : Json(number); }

Json listedEntry(const ListedTable& listed) {
    const TableResult& table = listed.table;
    Json object = Json::object();
    object["path"] = table.path;
    if (!vel::isUtf8(table.path)) object["path_bytes"] = hexBytes(table.path);
    if (listed.database) {
        object["tables"] = listed.innerTables;
        return object;
    }
    if (!table.innerTable.empty()) object["table"] = table.innerTable;
    if (table.status == TableResult::Status::Failed) {
        object["messages"] = table.messages;
        return object;
    }
    object["format"] = orNull(table.facts.format);
    object["code_page"] = codePage(table.facts);
    object["records"] = table.records;
    Json fields = Json::array();
    for (const engine::FieldDef& field : listed.fields) {
        Json entry = Json::object();
        entry["name"] = field.name;
        entry["kind"] = std::string(engine::fieldTypeName(field.type));
        entry["type_code"] = orNull(field.typeCode);
        entry["width"] = intOrNull(field.width);
        entry["decimals"] = intOrNull(field.decimals);
        fields.push_back(std::move(entry));
    }
    object["fields"] = std::move(fields);
    return object;
}

std::string dumped(const Json& report) {
    // Bytes that are no UTF-8 (in paths and messages naming them) become U+FFFD.
    return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string listingReport(const std::vector<ListedTable>& tables) {
    Json report = Json::array();
    for (const ListedTable& table : tables) report.push_back(listedEntry(table));
    return dumped(report);
}

std::string runReport(const std::vector<TableResult>& results) {
    Json report = Json::array();
    for (const TableResult& result : results) report.push_back(entry(result));
    return dumped(report);
}

}  // namespace cli
