// Password-protected Paradox tables: how the password is checked and how
// the data blocks and the .MB file are unscrambled.
//
// FORMAT. The header stays in the clear; its key word (u32 LE at 0x25 in
// 3.x tables, at 0x5C from 4.0 on, where 0x25 holds 0xFF00FF00) is not a
// key but a checksum of the password: non-zero marks the table encrypted,
// and a password opens it when its checksum equals the word. Its low two
// bytes, a (bits 0-7) and b (bits 8-15), then unscramble the data.
//
// Scrambling works on chunks of 256 bytes with four parameters a, b, c, d.
// Three fixed tables of 256 bytes take part: P (a mask by position), S (a
// mask by slot) and O (the slot order, a permutation). The plain byte at
// position x goes to slot y = O[x] - d (mod 256) of the chunk, XORed with
// P[x + a] ^ S[y + b] ^ O[y + c] (indexes mod 256):
//
//   plain   | x=0 | x=1 | ... | x=255 |
//              \     \            \        y = O[x] - d
//   stored  | y=? | ... | y=? | ... |      stored[y] = plain[x] ^ mask(x, y)
//
//   where   |  c                       |  d
//   .DB     |  the chunk in its block  |  the block's number (from 1), mod 256
//           |  (0, 1, ...)             |
//   .MB     |  a + 1                   |  b + 1       (every chunk alike, from
//           |                          |  the file's first byte, header too)
//
// A data block is scrambled whole, its head of next, previous and last
// record included, so the chain cannot be followed without the password.
//
// The checksum of a password of n bytes (n <= 256; longer ones count their
// first 256):
//   1. 256 bytes of the password repeated, scrambled with a, b, c, d = its
//      own bytes 0, 1, 2, 3: bytes 0 and 1 give the low half (LE);
//   2. the password, then for i = n..255 byte i = P[byte i - n] ^ i,
//      scrambled with a, b, c, d = its bytes 0, 20, 40, 255: the XOR of its
//      even bytes and that of its odd bytes give bytes 2 and 3 (0 becomes 1).
// An empty password has checksum 0, the mark of a table that is not
// encrypted, so it never opens one. Every byte counts as it is, none folded
// to another case: the password is the bytes the table's code page writes
// it in (its writer's text, as the table's values), so a password typed in
// UTF-8 is checked in that code page (code_pages/typed_text.h).
//
// formats.md says only that blocks are scrambled in 256-byte chunks keyed by
// the stored value; the real tables in paradoxdriver/encrypt taught that the
// .MB is scrambled from its first byte, its header block included, and that
// the stored value is the same checksum at every level (3.5, 4, 5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::paradox {

constexpr std::size_t kScrambleChunk = 256;

// The checksum the header keeps for `password`, its bytes as given.
std::uint32_t passwordChecksum(std::string_view password);

// Unscrambles in place the data block number `block` (from 1) of
// `blockSize` bytes (a multiple of 256; only its whole chunks when it is
// not) of a table whose header holds `checksum`.
void unscrambleDataBlock(std::uint8_t* bytes, std::size_t blockSize, std::uint32_t block, std::uint32_t checksum);

// Unscrambles in place `chunks` chunks of 256 bytes at `bytes`, read from
// a 256-byte boundary of the .MB file of such a table.
void unscrambleBlobChunks(std::uint8_t* bytes, std::size_t chunks, std::uint32_t checksum);

}  // namespace engine::paradox
