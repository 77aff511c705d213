// What the tool writes for a table: the page (the default) or an export.
#pragma once

#include <optional>
#include <string>

namespace cli {

enum class OutputFormat { Html, Csv, Jsonl, Sqlite, Postgres, Xlsx };

// How a page looks: plain (the default, one row per record) or interactive
// (drawn by its own script: sorting, searching, a million rows).
enum class PageStyle { Plain, Interactive };

// "plain", "interactive"; nothing for another name.
std::optional<PageStyle> pageStyleNamed(const std::string& name);

// "html", "csv", "jsonl", "sqlite", "postgres", "xlsx"; nothing for another name.
std::optional<OutputFormat> outputFormatNamed(const std::string& name);

// The file name extension of the format's files: ".html", ".csv", ".sql"...
std::string outputExtension(OutputFormat format);

}  // namespace cli
