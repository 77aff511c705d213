// An XML table's document as its parser reads it: the encoding it is read
// in, and its bytes piece by piece.
//
// Encodings follow the XML declaration; single-byte code pages that expat
// lacks come from the engine's code pages, and a multi-byte one (Shift_JIS,
// Big5, GBK) converts the document to UTF-8 before expat reads it. A packet
// without a declaration whose bytes are not UTF-8 was saved in the writer's
// ANSI code page, which the file does not name; it is guessed from the bytes
// (windows-1251, the code page of the pages this program writes, when they
// tell nothing). The user's code page (or guess) replaces the declaration,
// which writers are known to stamp whatever the text: the document is read
// in it as a whole. A byte-order mark is no such stamp (the bytes would not
// even parse otherwise): it is followed, and a request noted as not followed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_reader.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/mapped_file.h"
#include "engine/table_facts.h"

namespace engine::xml_document {

// Whether the start of a file is that of an XML data packet or ADO recordset.
bool looksLikeXmlTable(Bytes head);

// The document's bytes as the file holds them.
std::string_view textOf(const MappedFile& file);

// Whether the document starts with a byte-order mark.
bool startsWithByteOrderMark(std::string_view bytes);

// The encoding the XML declaration names, if the document starts with one
// that names any.
std::optional<std::string_view> declaredEncoding(std::string_view bytes);

// The code page to read a document in that expat cannot read as it stands,
// or whose user asked for one: the one asked for, or the one its bytes
// tell (text_code_page.h), `labelled` being the one it declares, if any.
// `request` is the user's, and the user's notes go to `notes`.
const CodePage& chooseDocumentCodePage(const TextCodePageRequest& request, std::vector<std::string>& notes,
                                       std::string_view bytes, const CodePage* labelled, const std::string& path,
                                       CodePageSource& source);

// The encoding the XML parser reads the file in by itself: the declared one,
// else UTF-16 after its mark or UTF-8, as XML has it.
void describeXmlEncoding(TableFacts& facts, std::string_view bytes);

// The document's bytes front to back, in pieces of about a megabyte: the
// file's own, or converted from `convertFrom` to UTF-8. Pieces end after a
// '>', which is ASCII in every code page read, so no piece cuts a character
// of a multi-byte code page in two. The pages of the file passed leave the
// process's memory as the walk goes.
class Pieces {
public:
    Pieces(const MappedFile& file, const CodePage* convertFrom);
    // The next piece, valid until the next call; false once the document
    // has been handed out whole. `last` is set with the last piece.
    bool next(std::string_view& piece, bool& last);

private:
    const MappedFile& file_;
    const CodePage* convertFrom_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    std::string converted_;
    PassedPages passed_;
};

}  // namespace engine::xml_document
