#include "cli/output_format.h"

namespace cli {

namespace {

struct Named {
    const char* name;
    OutputFormat format;
    const char* extension;
};

constexpr Named kFormats[] = {
    {"html", OutputFormat::Html, ".html"},         {"csv", OutputFormat::Csv, ".csv"},
    {"jsonl", OutputFormat::Jsonl, ".jsonl"},      {"sqlite", OutputFormat::Sqlite, ".sqlite"},
    {"postgres", OutputFormat::Postgres, ".sql"},  {"xlsx", OutputFormat::Xlsx, ".xlsx"},
};

}  // namespace

std::optional<OutputFormat> outputFormatNamed(const std::string& name) {
    for (const Named& known : kFormats)
        if (name == known.name) return known.format;
    return std::nullopt;
}

std::optional<PageStyle> pageStyleNamed(const std::string& name) {
    if (name == "plain") return PageStyle::Plain;
    if (name == "interactive") return PageStyle::Interactive;
    return std::nullopt;
}

std::string outputExtension(OutputFormat format) {
    for (const Named& known : kFormats)
        if (format == known.format) return known.extension;
    return {};
}

}  // namespace cli
