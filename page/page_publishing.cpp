#include "page/page_publishing.h"

#include <sys/stat.h>

#include <optional>

#include "engine/table_output_rules.h"

namespace page {

namespace {

// A page built here goes to its file in pieces of about this size.
constexpr std::size_t kPageWriteBytes = std::size_t{4} << 20;

}  // namespace

PublishedPage publishPage(const engine::TTable& table, const PageTarget& target, const PageSource& source) {
    vel::FileOps& ops = target.fileOps ? *target.fileOps : vel::systemFileOps();
    const engine::TableOutputRules rules(table.Files(), target.runRules);
    std::optional<vel::OutputFile> file;
    if (target.standardOutput) file.emplace(vel::OutputFile::StandardOutput{}, ops);
    else file.emplace(target.fileName, ops, &rules);

    PublishedPage published;
    const BuiltPage* built = source.built;
    if (built && built->file) {
        struct stat st {};
        if (::fstat(built->file->descriptor(), &st) == 0) published.bytes = static_cast<std::uint64_t>(st.st_size);
        file->commitFrom(built->file->descriptor());
    } else if (built) {
        published.bytes = built->lines.bytes().size();
        file->write(built->lines.bytes());
        file->commit();
    } else {
        PageLines lines;
        lines.streamTo(
            [&](std::string_view piece) {
                file->write(piece);
                published.bytes += piece.size();
            },
            kPageWriteBytes);
        source.make(lines);
        lines.handOn();
        file->commit();
    }
    published.notice = file->notice();
    return published;
}

}  // namespace page
