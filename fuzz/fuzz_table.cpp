#include "fuzz/fuzz_table.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/exception.h"
#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "page/page_generator.h"

namespace fuzzing {
namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrano-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("veltrano fuzz: cannot create a scratch folder");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

ScratchFolder& scratchFolder() {
    static ScratchFolder folder;
    return folder;
}

// Regional settings fixed for every run, so a finding replays the same way.
const page::RegionalSettings& fixedSettings() {
    static const page::RegionalSettings settings;
    return settings;
}

// The contents of every memo, BLOB and byte field, which the page never
// reads: the walk over the companion files the exports make.
void readEveryContents(engine::TTable& table) {
    std::string contents;
    for (table.First(); !table.Eof(); table.Next())
        for (int i = 0; i < table.FieldCount(); ++i)
            if (engine::hasContents(table.Fields(i).DataType())) table.Fields(i).GetContents(contents);
}

}  // namespace

std::pair<std::string_view, std::string_view> splitAtCompanionMarker(std::string_view input) {
    const std::size_t at = input.find(kCompanionMarker);
    if (at == std::string_view::npos) return {input, {}};
    return {input.substr(0, at), input.substr(at + kCompanionMarker.size())};
}

std::string writeScratchFile(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = scratchFolder().path() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "veltrano fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path.string();
}

void clearScratchFolder() {
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder().path()))
        std::filesystem::remove(entry.path());
}

void publishTable(const std::string& path) {
    try {
        engine::TTable table("Table1");
        table.SetTableName(path);
        table.Open();
        const page::PageLines lines = page::buildPage(table, fixedSettings());
        // A page that was built is whole: it ends with the closing lines.
        if (!lines.bytes().ends_with("</HTML>\r\n")) std::abort();
        readEveryContents(table);
    } catch (const engine::EDBEngineError& e) {
        if (std::string_view(e.what()).find(path) == std::string_view::npos) {
            std::fprintf(stderr, "Engine error without the table's path:\n%s\n", e.what());
            std::abort();
        }
    } catch (const vel::Exception&) {
        // Other errors of the program's own (e.g. a value the page cannot
        // show) are reported to the user as they are.
    }
}

}  // namespace fuzzing
