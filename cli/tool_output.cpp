#include "cli/tool_output.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "cli/diagnostics.h"
#include "common/ascii_case.h"
#include "common/exception.h"
#include "engine/table_file.h"
#include "common/file_errors.h"
#include "common/output_file.h"
#include "engine/table_output_rules.h"

namespace cli {

void writeToStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw vel::EWriteError("standard output", n < 0 ? errno : 0);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool sameOutputFile(const std::string& a, const std::string& b) {
    if (a == kStandardOutput || b == kStandardOutput) return false;
    std::error_code error;
    const std::filesystem::path resolvedA = std::filesystem::weakly_canonical(a, error);
    if (error) return false;
    const std::filesystem::path resolvedB = std::filesystem::weakly_canonical(b, error);
    return !error && vel::equalsIgnoreAsciiCase(resolvedA.native(), resolvedB.native());
}

void writeToolFile(const std::string& path, std::string_view bytes, const std::vector<std::string>& tableFiles) {
    if (path == kStandardOutput) return writeToStandardOutput(bytes);
    // A failed table lists no files; a name only its files have is refused
    // whatever they hold.
    const engine::TableOutputRules rules(tableFiles, nullptr, engine::TableOutputRules::CompanionNames::Refused);
    const std::string notice = vel::writeOutputFile(bytes, path, vel::systemFileOps(), &rules);
    if (!notice.empty()) printMessage(path + ": " + notice);
}

}  // namespace cli
