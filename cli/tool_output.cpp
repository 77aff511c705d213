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

bool sameOutputFile(const std::string& a, const std::string& b) {
    if (a == kStandardOutput || b == kStandardOutput) return false;
    std::error_code error;
    const std::filesystem::path resolvedA = std::filesystem::weakly_canonical(a, error);
    if (error) return false;
    const std::filesystem::path resolvedB = std::filesystem::weakly_canonical(b, error);
    return !error && vel::equalsIgnoreAsciiCase(resolvedA.native(), resolvedB.native());
}

void writeToolFile(const std::string& path, std::string_view bytes, const std::vector<std::string>& tableFiles) {
    if (path == kStandardOutput) {
        vel::OutputFile out{vel::OutputFile::StandardOutput{}};
        out.write(bytes);
        return out.commit();
    }
    const engine::TableOutputRules rules(tableFiles);
    const std::string notice = vel::writeOutputFile(bytes, path, vel::systemFileOps(), &rules);
    if (!notice.empty()) printNote(path + ": " + notice);
}

}  // namespace cli
