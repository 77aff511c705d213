/*
 * Builds a dBASE table in memory from two parallel lists: the texts of each record stand in the
 * order of the field names.
 */
#include "support/hostile_table.h"

#include "support/dbf_builder.h"

namespace testing_support {

const std::vector<std::string> kHostileFieldNames = {"<script>", "</td>", "\"&", "N\r\nM"};
const std::vector<std::vector<std::string>> kHostileRecords = {
    {"<script>document.title='PW'+'NED'</script>", "</td></tr></table><b>bold</b>", "\"quoted\" & &amp; &lt;",
     "first\r\nsecond"},
    {"<img src=x onerror=\"document.title='PW'+'NED'\">", "<td>extra cell</td>", "a&b\"c", "\r\n<!--"},
};

std::string hostileTable() {
    constexpr std::uint32_t kFieldLength = 60;
    DbfLayout definition;
    for (const std::string& name : kHostileFieldNames) definition.fields.push_back({name, 'C', kFieldLength});
    for (const auto& texts : kHostileRecords) {
        // The leading blank is dBASE's mark of a record that is not deleted.
        std::string record = " ";
        // Texts must not exceed 60 bytes, or the unsigned subtraction wraps; a 42-byte text gets
        // 18 blanks.
        for (const std::string& text : texts) record += text + std::string(kFieldLength - text.size(), ' ');
        definition.records.push_back(record);
    }
    return buildDbf(definition);
}

}  // namespace testing_support
