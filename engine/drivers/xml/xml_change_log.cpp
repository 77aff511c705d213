/*
 * Works out which rows of an edited packet are current. currentRows turns the log into a table
 * from a base row to its replacement, then walks the rows in document order and follows that
 * table. rowsPublishedLate takes the resulting list and picks out the rows a front-to-back reader
 * has already passed.
 */
#include "engine/drivers/xml/xml_change_log.h"

#include <algorithm>

namespace engine::xml_change_log {

std::vector<std::size_t> currentRows(const std::vector<std::uint8_t>& states, const std::vector<std::uint64_t>& log,
                                     bool withDeleted) {
    const std::size_t count = states.size();
    std::vector<std::size_t> replacement(count, count);  // count: none
    std::vector<bool> placed(count, false);
    for (std::size_t i = 0; i + 2 < log.size(); i += 3) {
        const std::uint64_t entry = log[i], base = log[i + 1], kind = log[i + 2];
        if ((kind & kModified) == 0 || entry == 0 || base == 0 || entry > count || base > count) continue;
        replacement[base - 1] = entry - 1;
        placed[entry - 1] = true;
    }
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < count; ++i) {
        if (placed[i] && (states[i] & kModified) != 0) continue;  // published in its original's place
        // With states 5 and 12 and log 1 0 4 2 1 8, only 2 1 8 counts: row 0 leads to row 1,
        // giving {1}.
        std::size_t row = i;
        // Follow the chain of modifications; it can be no longer than the rows.
        for (std::size_t steps = 0; (states[row] & kOriginal) != 0 && replacement[row] != count && steps < count;
             ++steps)
            row = replacement[row];
        if ((states[row] & kDeleted) != 0 && !withDeleted) continue;
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::size_t> rowsPublishedLate(const std::vector<std::size_t>& published) {
    std::vector<std::size_t> late;
    std::size_t reached = 0;  // rows before this one have been read
    for (const std::size_t row : published) {
        // In {0, 3, 1}, 3 moves the mark to 4, so 1 is late.
        if (row < reached)
            late.push_back(row);
        else
            reached = row + 1;
    }
    std::sort(late.begin(), late.end());
    late.erase(std::unique(late.begin(), late.end()), late.end());
    return late;
}

}  // namespace engine::xml_change_log
