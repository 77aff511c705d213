// One column of the interactive page as the page carries it: the cells'
// texts in one block, and beside them a sort key for each cell, from which
// the page's writer ranks the cells once for the script.
//
// The block holds the cells one to a line (LF after each). Inside a cell a
// backslash starts an escape: "\\" a backslash, "\n" LF, "\r" CR, "\t" TAB,
// "\0" NUL and "\l" "<" (so no cell can end the block or open a comment in
// it, and no line ending is normalised by the browser's parser); a cell
// that is exactly "\N" is null. A link cell is its target, TAB, its text;
// a link cell without a target is shown as its text alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace page::interactive {

// How the script shows a column's cells.
enum class CellKind : std::uint8_t {
    Text,    // on one line, cut where it is long, the whole value on demand
    Number,  // right-aligned
    Memo,    // text of many lines
    Blob,    // a binary value's kind and size, perhaps a link to it as a file
    Picture, // the same, a picture of it shown where it is a file
    Link,    // a link to another page (the site index)
};

// The name the script knows a kind by: "text", "number", ...
std::string_view cellKindName(CellKind kind);

// The escape a character of a cell's text stands as in the block; null
// where it stands for itself.
inline const char* cellEscape(char c) {
    switch (c) {
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\0': return "\\0";
    case '<': return "\\l";
    default: return nullptr;
    }
}
// Appends the text a cell's escaped form stands for.
void appendUnescaped(std::string& out, std::string_view escaped);

// Sort keys compared as bytes: a null cell has the empty key, which sorts
// first; a present cell's key is never empty. Numbers, dates and sizes are
// keys of eight bytes, kept as the words they are while a piece holds no
// other key, so that they are sorted as numbers.
class SortKeys {
public:
    void addNull();
    void addNumber(double value);
    void addInteger(std::int64_t value);
    // Bytes already in the order wanted (a collation key).
    void addBytes(std::string_view key);
    void clear() {
        bytes_.clear();
        ends_.clear();
        words_.clear();
        nulls_.clear();
        inWords_ = true;
    }
    // Room for about as many keys as `like` holds.
    void reserveLike(const SortKeys& like);

    std::size_t size() const { return inWords_ ? words_.size() : ends_.size(); }
    // Whether every key is a word: word(i) then gives it, unless isNull(i).
    bool inWords() const { return inWords_; }
    std::uint64_t word(std::size_t i) const { return words_[i]; }
    bool isNull(std::size_t i) const { return nulls_[i]; }
    // The keys as bytes, words or not.
    SortKeys asBytes() const;
    // A key of bytes (not inWords()).
    std::string_view key(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }

private:
    void addOrdered(std::uint64_t ordered);
    void appendWordBytes(std::uint64_t ordered);
    void endKey() { ends_.push_back(bytes_.size()); }
    // The words so far become keys of bytes.
    void turnToBytes();

    bool inWords_ = true;
    std::vector<std::uint64_t> words_;
    std::vector<bool> nulls_;
    std::string bytes_;
    std::vector<std::uint64_t> ends_;
};

// The cells of a column (or of a part of one) in the block's form.
class ColumnCells {
public:
    void appendText(std::string_view utf8);
    void appendLink(std::string_view target, std::string_view utf8);
    void appendNull();
    // Room at the block's end for a cell's escaped form of at most `most`
    // bytes, written there and ended by endCell() with the end written and
    // the text's characters, or by endUtf8Cell(), which counts them in the
    // UTF-8 written from `start`, a cell of no escape.
    char* room(std::size_t most);
    void endCell(char* end, std::size_t characters);
    void endUtf8Cell(char* start, char* end);
    void clear() {
        block_.clear();
        widest_ = 0;
    }
    // Room for about as many cells as `like` holds.
    void reserveLike(const ColumnCells& like) { block_.reserve(like.block_.size() + like.block_.size() / 4); }

    const std::string& block() const { return block_; }
    // The most characters of a cell's text seen, counted up to a limit: a
    // measure for the column's width.
    std::size_t widest() const { return widest_; }

private:
    void appendEscaped(std::string_view utf8);

    std::string block_;
    std::size_t widest_ = 0;
};

struct GridColumn {
    std::string name;
    // What the header cell says on hover: the field's kind and width.
    std::string hint;
    CellKind kind = CellKind::Text;
    // The cells and their keys in pieces of consecutive rows, as they were
    // made (the parts of a walk), not copied into one.
    std::vector<ColumnCells> cells;
    std::vector<SortKeys> keys;

    std::size_t widest() const;
};

}  // namespace page::interactive
