// The mapped table file: releasing the pages a walk has passed must never
// change what the file or the mapping reads.
#include <gtest/gtest.h>

#include <string>

#include "engine/mapped_file.h"
#include "support/test_support.h"

using namespace testing_support;

TEST(MappedFile, ReleasedPagesReadBackUnchangedAndTheFileStaysWhole) {
    TempDir dir;
    std::string content(20u << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    writeFile(dir / "table.dbf", content);

    engine::MappedFile file((dir / "table.dbf").string());
    // Two walks over halves of the file, as parts walked side by side.
    engine::PassedPages lowerHalf(file, 0);
    engine::PassedPages upperHalf(file, (10u << 20) + 7);
    const std::size_t offsets[] = {1u << 20, (9u << 20) + 123, (9u << 20) + 124, (19u << 20) + 5, content.size(),
                                   content.size() + 1, 0};
    for (std::size_t offset : offsets) {
        lowerHalf.passed(offset);
        upperHalf.passed(offset);
        file.release(offset, offset + 3 * 4096 + 1);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(file.data()), file.size()), content)
            << "after releasing around " << offset;
    }
    EXPECT_EQ(readFile(dir / "table.dbf"), content);
}
