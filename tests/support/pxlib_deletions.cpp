#include "support/pxlib_deletions.h"

#include <gtest/gtest.h>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>

namespace testing_support {

void writeTableThenDelete(const std::filesystem::path& path, const std::vector<std::string>& names,
                          const std::vector<int>& deletions) {
    PX_boot();
    pxdoc_t* doc = PX_new();
    // pxlib frees the field list and its names with the table.
    auto* fields = static_cast<pxfield_t*>(std::malloc(2 * sizeof(pxfield_t)));
    fields[0] = {strdup("Name"), pxfAlpha, 20, 0};
    fields[1] = {strdup("Count"), pxfLong, 4, 0};
    EXPECT_EQ(PX_create_file(doc, fields, 2, path.c_str(), pxfFileTypNonIndexDB), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        char record[24] = {};
        PX_put_data_alpha(doc, record, 20, const_cast<char*>(names[i].c_str()));
        PX_put_data_long(doc, record + 20, 4, static_cast<int>(i));
        EXPECT_GE(PX_put_record(doc, record), 0);
    }
    for (const int position : deletions) EXPECT_GE(PX_delete_record(doc, position), 0) << position;
    PX_close(doc);
    PX_delete(doc);
}

}  // namespace testing_support
