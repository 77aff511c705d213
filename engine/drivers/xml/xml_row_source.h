// The rows of an XML table's document for a walk, a piece of the document
// at a time. Where the process may run on two processors or more, a large
// document is parsed on a thread of its own a few pieces ahead of the walk,
// so that parsing (most of an XML table's cost) overlaps with writing the
// rows before; otherwise each piece is parsed when its rows are asked for.
// Either way the rows come in the document's order, and a failure of the
// parse reaches the walk after the rows before it.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/code_pages/code_page.h"
#include "engine/drivers/xml/xml_document.h"
#include "engine/drivers/xml/xml_table_parser.h"
#include "engine/mapped_file.h"

namespace engine {

class XmlRowSource {
public:
    // Reads `file`'s document, converted from `convertFrom` to UTF-8 when
    // set, from its start; what it passed over is noted in `salvage` where
    // given (salvage.h).
    XmlRowSource(const std::string& path, const MappedFile& file, const CodePage* convertFrom, SalvageLog* salvage);
    // Stops the parse if it is still going.
    ~XmlRowSource();
    XmlRowSource(const XmlRowSource&) = delete;
    XmlRowSource& operator=(const XmlRowSource&) = delete;

    // Replaces `rows` with the next rows of the document (at least one);
    // false at the document's end, once what the parse found passed over has
    // been reported (or noted, salvaging) on this thread. Throws what
    // stopped the parse.
    bool next(XmlRows& rows);

private:
    // The next piece's rows, parsed on the calling thread; false at the end.
    bool parseNext(XmlRows& rows);
    // The same, of the rows parsed alone (XmlTableParser::parseRows); false
    // where the document is to be parsed whole again.
    bool parseRowsAlone(XmlRows& rows);
    void parseAhead();

    const std::string& path_;
    const MappedFile& file_;
    SalvageLog* salvage_;
    std::optional<XmlTableParser> parser_;
    std::optional<xml_document::Pieces> pieces_;
    // Rows alone: where the next piece of them starts, the rows parsed so
    // far, the file's pages passed.
    std::optional<std::size_t> rowsAt_;
    std::uint64_t rowsAloneParsed_ = 0;
    std::optional<PassedPages> rowsPassed_;
    bool reported_ = false;
    bool ahead_ = false;      // parsed ahead from the second batch on
    std::size_t taken_ = 0;   // batches asked for

    // Parsing ahead: parsed batches not yet taken, taken ones to fill again.
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<XmlRows> ready_;
    std::vector<XmlRows> spare_;
    bool ended_ = false;  // no batch will follow those ready
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread parsing_;
};

}  // namespace engine
