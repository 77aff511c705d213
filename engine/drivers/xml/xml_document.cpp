/*
 * Recognises an XML table by the first bytes of a file, settles or describes the encoding its
 * document is read in, and hands the document out in pieces. Both the sampling for a code page
 * guess and the walk of Pieces cut with pieceEnd, after a '>' or at the end of the bytes. Pieces
 * keeps its position between calls and converts each piece by itself, which needs cuts that fall
 * between characters.
 */
#include "engine/drivers/xml/xml_document.h"

#include <algorithm>

#include "engine/code_pages/code_page_guess.h"
#include "engine/code_pages/text_code_page.h"

namespace engine::xml_document {

namespace {

constexpr std::string_view kRowsetNamespace = "urn:schemas-microsoft-com:rowset";
constexpr int kAnsiFallbackCodePage = 1251;
// The evidence for a guessed code page is read in pieces of about this size.
constexpr std::size_t kSamplePiece = 4096;
// A lower bound, not a limit: a piece runs on to the next '>', so a long stretch without one makes
// it larger.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Skips a byte-order mark and white space; UTF-16 text is narrowed to its
// ASCII bytes, which is all recognition needs.
std::string asciiStart(Bytes head) {
    std::string s;
    std::size_t step = 1, pos = 0;
    if (head.size() >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
        step = 2;
        // The low byte of each pair is the one kept. After FF FE it comes first, at offset 2;
        // after FE FF it comes second, so '<' stored as 00 3C is read at offset 3.
        pos = head[0] == 0xFF ? 2 : 3;
    } else if (head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        pos = 3;
    }
    for (; pos < head.size(); pos += step) s += static_cast<char>(head[pos]);
    const std::size_t text = s.find_first_not_of(" \t\r\n");
    return text == std::string::npos ? std::string() : s.substr(text);
}

// Where the piece starting at `from` ends: after the first '>' from about
// `size` bytes on, or at the end.
std::size_t pieceEnd(std::string_view bytes, std::size_t from, std::size_t size) {
    // `from` must not exceed the size, as the unsigned subtraction would wrap.
    if (bytes.size() - from <= size) return bytes.size();
    // The search begins on the last byte of the wanted size: from 0 with size 4096 it starts at
    // 4095, and a '>' there gives the end 4096.
    const std::size_t close = bytes.find('>', from + size - 1);
    return close == std::string_view::npos ? bytes.size() : close + 1;
}

// The document's bytes in pieces that end after a '>'.
void sampleDocument(std::string_view bytes, CodePageGuess& guess) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t end = pieceEnd(bytes, pos, kSamplePiece);
        guess.add(bytes.substr(pos, end - pos));
        pos = end;
    }
}

}  // namespace

std::string_view textOf(const MappedFile& file) {
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

bool looksLikeXmlTable(Bytes head) {
    const std::string start = asciiStart(head);
    if (start.empty() || start[0] != '<') return false;
    // Both names are sought in the bytes given, so a head that ends before them is not recognised.
    return start.find("<DATAPACKET") != std::string::npos || start.find(kRowsetNamespace) != std::string::npos;
}

bool startsWithByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::optional<std::string_view> declaredEncoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml")) return std::nullopt;
    // Without a "?>" the find gives npos, and the substr takes all the bytes.
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return std::nullopt;
    at = declaration.find_first_not_of(" \t\r\n=", at + std::string_view("encoding").size());
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) return std::nullopt;
    // The value ends at the same kind of quote that opened it: encoding="windows-1251" gives
    // windows-1251, and encoding="" an empty name, not nullopt.
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return declaration.substr(at + 1, end - at - 1);
}

const CodePage& chooseDocumentCodePage(const TextCodePageRequest& request, std::vector<std::string>& notes,
                                       std::string_view bytes, const CodePage* labelled, const std::string& path,
                                       CodePageSource& source) {
    return chooseTextCodePage(request, notes, labelled ? labelled->number() : 0, kAnsiFallbackCodePage,
                              [&](CodePageGuess& guess) { sampleDocument(bytes, guess); }, path, &source);
}

void describeXmlEncoding(TableFacts& facts, std::string_view bytes) {
    const std::optional<std::string_view> declared = declaredEncoding(bytes);
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    // A mark and a declared name exclude each other here, since declaredEncoding wants "<?xml" as
    // the very first bytes.
    const std::string name(declared ? *declared : utf16 ? "UTF-16" : "UTF-8");
    const CodePageSource source = declared ? CodePageSource::Label : CodePageSource::Format;
    if (const CodePage* page = CodePage::named(name)) return describeCodePage(facts, *page, source);
    facts.codePage = name;
    facts.codePageSource = source;
}

Pieces::Pieces(const MappedFile& file, const CodePage* convertFrom)
    : file_(file), convertFrom_(convertFrom), passed_(file, 0) {}

bool Pieces::next(std::string_view& piece, bool& last) {
    if (ended_) return false;
    const std::string_view bytes = textOf(file_);
    const std::size_t end = pieceEnd(bytes, pos_, kPieceBytes);
    piece = bytes.substr(pos_, end - pos_);
    // Called before pos_ moves on, with the start of this piece: its own bytes are still to be
    // read.
    passed_.passed(pos_);
    pos_ = end;
    // An empty file gives one empty piece with `last` set, so the parser still gets its closing
    // call.
    last = pos_ == bytes.size();
    if (last) {
        ended_ = true;
        passed_.ended(bytes.size());
    }
    if (convertFrom_) {
        converted_.clear();
        convertFrom_->appendUtf8(converted_, piece);
        piece = converted_;
    }
    return true;
}

}  // namespace engine::xml_document
