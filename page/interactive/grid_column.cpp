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

// Big-endian, so that bytes compare as the numbers do.
void SortKeys::addOrdered(std::uint64_t ordered) {
    char key[8];
    for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(ordered >> (56 - 8 * i));
    bytes_.append(key, sizeof key);
    endKey();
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
    if (key.empty()) bytes_ += '\0';
    bytes_ += key;
    endKey();
}

void ColumnCells::appendEscaped(std::string_view utf8) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char* escape = nullptr;
        switch (utf8[i]) {
        case '\\': escape = "\\\\"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        case '\0': escape = "\\0"; break;
        case '<': escape = "\\l"; break;
        default: continue;
        }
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
