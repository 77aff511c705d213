// publish_unflushed TABLE PAGE: the command-line tool's page, written the
// same way (in 4 MB pieces while it is built, to a temporary file renamed
// over PAGE) but without bringing the page and its folder to the disk.
// run.sh and the flush figures in README.md time it against
// veltrano-publish: the difference is what the flush costs.
// Exit 1, with the failure on stderr, when the run fails.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/exception.h"
#include "engine/ttable.h"
#include "page/locale_settings.h"
#include "page/page_generator.h"
#include "common/output_file.h"

namespace {

class UnflushedOps : public vel::FileOps {
public:
    bool flush(int) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: publish_unflushed TABLE PAGE\n");
        return 64;
    }
    try {
        engine::TTable table("Table1");
        // Named by its full path, as the tool names it: the same page.
        table.SetTableName(std::filesystem::absolute(argv[1]).string());
        table.Open();
        UnflushedOps ops;
        vel::OutputFile file(argv[2], ops);
        page::PageLines lines;
        lines.streamTo([&file](std::string_view piece) { file.write(piece); }, std::size_t{4} << 20);
        page::appendPage(lines, table, page::regionalSettingsFromEnvironment());
        lines.handOn();
        file.commit();
    } catch (const vel::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
