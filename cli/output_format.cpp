#include "cli/output_format.h"

namespace cli {

namespace {

struct Named {
    const char* name;
    OutputFormat format;
};

constexpr Named kFormats[] = {
    {"html", OutputFormat::Html}, {"csv", OutputFormat::Csv}, {"jsonl", OutputFormat::Jsonl},
    {"sqlite", OutputFormat::Sqlite},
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
        if (format == known.format) return std::string(".") + known.name;
    return {};
}

}  // namespace cli
