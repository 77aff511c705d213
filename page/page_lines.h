// The page line list: lines are only appended, and the page is written once,
// so it is kept as the page's own bytes in one buffer, each line already
// followed by CR LF, rather than one heap string per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace page {

class PageLines {
public:
    PageLines() = default;
    // Lines written into `room`, a buffer used before: its bytes are
    // dropped, its capacity kept.
    explicit PageLines(std::string room) : bytes_(std::move(room)) { bytes_.clear(); }
    // The buffer back, with its capacity, for other lines.
    std::string takeRoom() && { return std::move(bytes_); }

    // The buffer the current line is appended to; endLine() closes it.
    std::string& buffer() { return bytes_; }
    void endLine() {
        bytes_ += "\r\n";
        ++count_;
    }
    void appendLine(std::string_view pageBytes) {
        bytes_ += pageBytes;
        endLine();
    }

    // Appends `count` whole lines already in page bytes, each with its CR LF.
    void appendLines(std::string_view pageBytes, std::size_t count) {
        bytes_ += pageBytes;
        count_ += count;
    }

    std::size_t lineCount() const { return count_; }
    // The page file's bytes: every line followed by CR LF, the last one too.
    std::string_view bytes() const { return bytes_; }
    // Room for a page of `n` bytes, asked for once its size is foreseeable.
    void reserve(std::size_t n);

private:
    std::string bytes_;
    std::size_t count_ = 0;
};

}  // namespace page
