// The page line list: lines are only appended, and the page is written once,
// so it is kept as the page's own bytes in one buffer, each line already
// followed by CR LF, rather than one heap string per line. A page that goes
// straight to its file (the command-line tool knows the file before the
// walk) may instead be handed on in pieces as it grows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/byte_buffer.h"

namespace page {

class PageLines {
public:
    PageLines() = default;
    // No lines, the buffer's capacity kept for the next ones.
    void clear() {
        bytes_.clear();
        line_.clear();
        count_ = 0;
    }

    // The line being built, for writers that append to a string; it joins
    // the page when it is ended (endLine(), or appendLines() with its end).
    std::string& line() { return line_; }
    void endLine() {
        closeLine("\r\n");
        ++count_;
    }
    void appendLine(std::string_view pageBytes) {
        line_ += pageBytes;
        endLine();
    }

    // Room for at least `n` bytes of whole lines, written through the
    // pointer; commit() takes them up to the end written. Used with no line
    // open.
    char* room(std::size_t n) { return bytes_.room(n); }
    void commit(const char* end) { bytes_.commit(end); }
    std::size_t offsetOf(const char* p) const { return bytes_.offsetOf(p); }
    // Counts `count` lines committed, each with its CR LF.
    void linesWritten(std::size_t count) { count_ += count; }

    // Appends `count` lines already in page bytes, each with its CR LF; the
    // first ends the open line.
    void appendLines(std::string_view pageBytes, std::size_t count) {
        closeLine(pageBytes);
        count_ += count;
    }

    // Appends the lines of `part`, built apart from this page. A streamed
    // page hands a large part to its sink as it is, after the bytes waiting
    // before it, rather than copying it into its buffer first: the part's
    // own buffer is then the piece, so no more is held than before.
    void appendLinesOf(const PageLines& part);

    std::size_t lineCount() const { return count_; }
    // The page file's bytes: every line followed by CR LF, the last one too
    // (when streaming: those not yet handed on).
    std::string_view bytes() const { return bytes_.view(); }
    // Room for a page of `n` bytes, asked for once its size is foreseeable.
    // A streamed page needs none.
    void reserve(std::size_t n);

    // From now on, whenever handOnIfLarge() finds at least `pieceBytes`
    // bytes waiting, they go to `sink` and leave the buffer.
    using Sink = std::function<void(std::string_view pageBytes)>;
    void streamTo(Sink sink, std::size_t pieceBytes);
    bool streaming() const { return static_cast<bool>(sink_); }
    void handOnIfLarge() {
        if (sink_ && bytes_.size() >= pieceBytes_) handOn();
    }
    // Hands on every byte waiting (the end of a streamed page).
    void handOn();

private:
    void closeLine(std::string_view end) {
        if (!line_.empty()) {
            bytes_.append(line_);
            line_.clear();
        }
        bytes_.append(end);
    }

    vel::ByteBuffer bytes_;
    std::string line_;
    std::size_t count_ = 0;
    Sink sink_;
    std::size_t pieceBytes_ = 0;
};

}  // namespace page
