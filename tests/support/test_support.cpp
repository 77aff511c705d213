#include "support/test_support.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "page/cell_text.h"

namespace testing_support {

bool sanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

std::filesystem::path realTablesDir() { return std::filesystem::path(VELTRANO_SHARED_DIR) / "tables" / "real"; }

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("veltrano-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string encodedIn(std::string_view utf8, const char* iconvName) {
    iconv_t cd = ::iconv_open(iconvName, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << iconvName;
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in(utf8), out(in.size() * 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t converted = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    EXPECT_NE(converted, static_cast<std::size_t>(-1)) << iconvName << " " << utf8;
    out.resize(out.size() - outLeft);
    return out;
}

std::size_t residentKbOfMappings(const std::filesystem::path& path) {
    std::ifstream maps("/proc/self/smaps");
    std::size_t total = 0;
    bool inFile = false;
    for (std::string line; std::getline(maps, line);) {
        if (line.find(" r--p ") != std::string::npos || line.find(" r-xp ") != std::string::npos ||
            line.find(" rw-p ") != std::string::npos || line.find(" ---p ") != std::string::npos)
            inFile = line.size() >= path.string().size() &&
                     line.compare(line.size() - path.string().size(), std::string::npos, path.string()) == 0;
        else if (inFile && line.rfind("Rss:", 0) == 0)
            total += std::stoul(line.substr(4));
    }
    return total;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> fileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<engine::TableDriver> openTableDriver(const std::string& path, const engine::OpenOptions& options) {
    return engine::TableFile::open(path, engine::tableFormats(), options)->openDriver({}).driver;
}

engine::OpenOptions salvaging() {
    engine::OpenOptions options;
    options.salvage = true;
    return options;
}

std::vector<std::vector<std::string>> tableCells(engine::TTable& table, const page::RegionalSettings& settings) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header;
    for (int i = 0; i < table.FieldCount(); ++i) header.push_back(table.Fields(i).FieldName());
    rows.push_back(header);
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < table.FieldCount(); ++i) {
            engine::TField& f = table.Fields(i);
            row.push_back(page::displayText(f.DataType(), f.GetValue(), settings));
        }
        rows.push_back(row);
    }
    return rows;
}

void putLe16(std::string& s, std::size_t offset, std::uint16_t v) {
    s[offset] = static_cast<char>(v & 0xFF);
    s[offset + 1] = static_cast<char>(v >> 8);
}

void putLe32(std::string& s, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[offset + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace testing_support
