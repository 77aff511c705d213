#include "page/interactive/grid_column.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace page::interactive {

namespace {

// A column is made as wide as its widest text up to this many characters.
constexpr std::size_t kMostCountedCharacters = 60;

std::size_t characterCount(std::string_view utf8, std::size_t most) {
    std::size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++count >= most) break;
    }
    return count;
}

}  // namespace

std::string_view cellKindName(CellKind kind) {
    switch (kind) {
    case CellKind::Text: return "text";
    case CellKind::Number: return "number";
    case CellKind::Memo: return "memo";
    case CellKind::Blob: return "blob";
    case CellKind::Picture: return "picture";
    case CellKind::Link: return "link";
    }
    return "text";
}

void SortKeys::addNull() {
    if (!inWords_) return endKey();
    words_.push_back(0);
    nulls_.push_back(true);
}

void SortKeys::addOrdered(std::uint64_t ordered) {
    if (!inWords_) return appendWordBytes(ordered);
    words_.push_back(ordered);
    nulls_.push_back(false);
}

// Big-endian, so that bytes compare as the numbers do.
void SortKeys::appendWordBytes(std::uint64_t ordered) {
    char key[8];
    for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(ordered >> (56 - 8 * i));
    bytes_.append(key, sizeof key);
    endKey();
}

void SortKeys::turnToBytes() {
    inWords_ = false;
    bytes_.reserve(8 * words_.size());
    ends_.reserve(words_.size());
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (nulls_[i])
            endKey();
        else
            appendWordBytes(words_[i]);
    }
    words_ = {};
    nulls_ = {};
}

SortKeys SortKeys::asBytes() const {
    SortKeys bytes = *this;
    if (bytes.inWords_) bytes.turnToBytes();
    return bytes;
}

void SortKeys::reserveLike(const SortKeys& like) {
    if (like.inWords_) {
        words_.reserve(like.words_.size() + like.words_.size() / 4);
        nulls_.reserve(like.words_.size() + like.words_.size() / 4);
        return;
    }
    bytes_.reserve(like.bytes_.size() + like.bytes_.size() / 4);
    ends_.reserve(like.ends_.size() + like.ends_.size() / 4);
}

// The bits of a double in the order of its value: a negative number's bits
// all turned over (a larger magnitude is smaller), a positive one's sign
// bit set (above every negative).
void SortKeys::addNumber(double value) {
    if (value == 0) value = 0;  // -0 sorts with 0
    const auto bits = std::bit_cast<std::uint64_t>(value);
    addOrdered(bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63));
}

void SortKeys::addInteger(std::int64_t value) {
    addOrdered(static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63));
}

// An empty key would be a null's: it becomes the smallest key that is not.
void SortKeys::addBytes(std::string_view key) {
    if (inWords_) turnToBytes();
    if (key.empty()) bytes_ += '\0';
    bytes_ += key;
    endKey();
}

void appendUnescaped(std::string& out, std::string_view escaped) {
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\' || i + 1 == escaped.size()) {
            out += escaped[i];
            continue;
        }
        const char escape = escaped[++i];
        char c = escape;
        for (const char plain : {'\\', '\n', '\r', '\t', '\0', '<'})
            if (cellEscape(plain)[1] == escape) c = plain;
        out += c;
    }
}

void ColumnCells::appendEscaped(std::string_view utf8) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char* escape = cellEscape(utf8[i]);
        if (!escape) continue;
        block_.append(utf8.data() + plain, i - plain);
        block_.append(escape, 2);
        plain = i + 1;
    }
    block_.append(utf8.data() + plain, utf8.size() - plain);
}

void ColumnCells::appendText(std::string_view utf8) {
    appendEscaped(utf8);
    block_ += '\n';
    if (widest_ < kMostCountedCharacters) widest_ = std::max(widest_, characterCount(utf8, kMostCountedCharacters));
}

// The room is made by growing the block, which keeps its capacity from
// cell to cell; endCell() cuts it back to what was written.
char* ColumnCells::room(std::size_t most) {
    const std::size_t at = block_.size();
    block_.resize(at + most + 1);
    return block_.data() + at;
}

void ColumnCells::endCell(char* end, std::size_t characters) {
    *end++ = '\n';
    block_.resize(static_cast<std::size_t>(end - block_.data()));
    widest_ = std::max(widest_, std::min(characters, kMostCountedCharacters));
}

void ColumnCells::endUtf8Cell(char* start, char* end) {
    endCell(end, characterCount({start, static_cast<std::size_t>(end - start)}, kMostCountedCharacters));
}

void ColumnCells::appendLink(std::string_view target, std::string_view utf8) {
    appendEscaped(target);
    block_ += '\t';
    appendText(utf8);
}

void ColumnCells::appendNull() { block_ += "\\N\n"; }

std::size_t GridColumn::widest() const {
    std::size_t most = 0;
    for (const ColumnCells& piece : cells) most = std::max(most, piece.widest());
    return most;
}

}  // namespace page::interactive
