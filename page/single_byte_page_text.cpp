#include "page/single_byte_page_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "page/page_encoding.h"

namespace page {

namespace {

// The bytes of the lower half whose form can differ from the byte: the
// one that ends text and the four markup characters.
constexpr std::array<char, 5> kLowerOwnForms = {'\0', '"', '&', '<', '>'};

#ifdef __SSE2__
// Whether more than three bits are set: a block with that many bytes of
// their own forms ends the blocks. (Counting the bits would be a call
// where the processor's count instruction is not assumed.)
bool moreThanFew(unsigned bits) {
    for (int i = 0; i < 3; ++i) bits &= bits - 1;
    return bits != 0;
}
#endif

}  // namespace

SingleBytePageText::SingleBytePageText(const engine::ByteCharacters& characters) {
    for (std::size_t b = 0; b < characters.size(); ++b) {
        Form& form = forms_[b];
        const std::string& utf8 = characters[b];
        if (utf8.find('\0') != std::string::npos) {
            form.endsText = true;
            continue;
        }
        std::string pageForm;
        appendPageText(pageForm, utf8, true);
        std::memcpy(form.bytes, pageForm.data(), pageForm.size());
        form.length = static_cast<std::uint8_t>(pageForm.size());
        if (pageForm.size() == 1) oneByte_[b] = pageForm[0];
        longestForm_ = std::max(longestForm_, pageForm.size());
    }
    findOwnForms();
}

void SingleBytePageText::findOwnForms() {
    std::vector<char> upper;
    for (std::size_t b = 0; b < forms_.size(); ++b) {
        const char byte = static_cast<char>(b);
        if (oneByte_[b] == byte) continue;
        if (b >= 0x80)
            upper.push_back(byte);
        else if (std::find(kLowerOwnForms.begin(), kLowerOwnForms.end(), byte) == kLowerOwnForms.end())
            return;  // a code page whose ASCII is not ASCII: byte by byte
    }
    blocks_ = true;
    upperHalfOwnForms_ = upper.size() > upperOwnForms_.size();
    // NUL, checked anyway, fills the places not needed.
    if (!upperHalfOwnForms_)
        for (std::size_t i = 0; i < upper.size(); ++i) upperOwnForms_[i].fill(upper[i]);
}

// The bytes the blocks leave, one at a time; inline, as writeText() is its
// only caller.
inline SingleBytePageText::Written SingleBytePageText::writeBytes(char* p, std::string_view text, std::size_t from,
                                                           std::size_t to) const {
    // Bytes of one-byte forms are taken first byte for byte; from the first
    // byte with a longer form on, each byte goes by one fixed-size copy into
    // room for the longest form.
    std::size_t i = from;
    for (; i < to; ++i) {
        const char c = oneByte_[static_cast<unsigned char>(text[i])];
        if (c == 0) break;
        *p++ = c;
    }
    for (; i < to; ++i) {
        const Form& form = forms_[static_cast<unsigned char>(text[i])];
        if (form.endsText) return {p, i};
        std::memcpy(p, form.bytes, kMostFormBytes);
        p += form.length;
    }
    return {p, i};
}

SingleBytePageText::Written SingleBytePageText::writeText(char* p, std::string_view text, std::size_t readable) const {
    std::size_t i = 0;
#ifdef __SSE2__
    // A block is stored as it stands, then the text goes on from its first
    // byte with a form of its own. Text of a code page whose upper half is
    // not the page's, in a script of that half, goes byte by byte: at once
    // when it starts in that half, else from its first block dense in
    // such bytes. Room: a block stored at the i-th byte ends within the
    // room of i + 16 bytes, which is within the room of `readable`.
    if (blocks_ && !(upperHalfOwnForms_ && !text.empty() && static_cast<unsigned char>(text[0]) >= 0x80)) {
        constexpr std::size_t kBlock = 16;
        static_assert(sizeof(Block) == kBlock);
        // '"' and '&' differ in one bit only, '<' and '>' in another: with
        // that bit set, one comparison finds either of a pair.
        static_assert(('"' | 0x04) == '&' && ('<' | 0x02) == '>');
        const __m128i nul = _mm_setzero_si128(), quoteBit = _mm_set1_epi8(0x04), amp = _mm_set1_epi8('&'),
                      angleBit = _mm_set1_epi8(0x02), gt = _mm_set1_epi8('>'),
                      upper0 = _mm_load_si128(reinterpret_cast<const __m128i*>(upperOwnForms_[0].data())),
                      upper1 = _mm_load_si128(reinterpret_cast<const __m128i*>(upperOwnForms_[1].data()));
        const unsigned upperHalf = upperHalfOwnForms_ ? 0xFFFF : 0;
        while (i < text.size() && i + kBlock <= readable) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i own = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, nul),
                             _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(block, quoteBit), amp),
                                          _mm_cmpeq_epi8(_mm_or_si128(block, angleBit), gt))),
                _mm_or_si128(_mm_cmpeq_epi8(block, upper0), _mm_cmpeq_epi8(block, upper1)));
            const std::size_t inText = std::min(kBlock, text.size() - i);
            const unsigned ownForms =
                (static_cast<unsigned>(_mm_movemask_epi8(own)) |
                 (static_cast<unsigned>(_mm_movemask_epi8(block)) & upperHalf)) &
                ((1u << inText) - 1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), block);
            if (ownForms == 0) {
                p += inText;
                i += inText;
                continue;
            }
            if (moreThanFew(ownForms)) break;
            const auto plain = static_cast<std::size_t>(std::countr_zero(ownForms));
            p += plain;
            i += plain;
            const Form& form = forms_[static_cast<unsigned char>(text[i])];
            if (form.endsText) return {p, i};
            std::memcpy(p, form.bytes, kMostFormBytes);
            p += form.length;
            ++i;
        }
    }
#endif
    return writeBytes(p, text, i, text.size());
}

}  // namespace page
