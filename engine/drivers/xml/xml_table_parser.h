// Parsing an XML table with expat, piece by piece as the document is read:
// what the table says before its rows (its fields, its change log), then
// its rows, a few at a time, so that no more of a large table is held than
// the piece being read.
#pragma once

#include <expat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine_error.h"
#include "engine/field_type.h"
#include "engine/salvage.h"
#include "engine/table_driver.h"

namespace engine {

enum class XmlFlavour { Unknown, DataPacket, AdoRecordset };

struct XmlField {
    std::string name;
    std::string attribute;  // the row attribute holding its values
    TFieldType kind = ftString;
    // As the FIELD element says: "fieldtype" or "fieldtype:SUBTYPE", WIDTH
    // and DECIMALS (-1 where it gives none).
    std::string typeCode;
    int width = -1;
    int decimals = -1;
};

// What an XML table says before its rows.
struct XmlTableHead {
    XmlFlavour flavour = XmlFlavour::Unknown;
    std::vector<XmlField> fields;
    std::vector<LeftOutField> leftOut;
    std::vector<std::uint64_t> changeLog;  // CHANGE_LOG numbers, in order
};

// A value a row holds: its field, and where its text lies in the rows' text.
struct XmlCell {
    std::uint32_t field;
    std::uint32_t size;
    std::size_t offset;
};

// Rows as parsed. Rows hold only the values they have (a field without a
// cell in a row is null there), so the memory taken follows the bytes of
// the file, however many fields the table declares and however few of them
// its rows fill.
struct XmlRows {
    std::string texts;
    std::vector<XmlCell> cells;         // row after row, each row's in field order
    std::vector<std::size_t> rowEnds;   // one per row kept whole: the end of its cells
    std::vector<std::uint8_t> states;   // one per row: its RowState bits

    // The rows kept whole.
    std::size_t size() const { return rowEnds.size(); }
    std::size_t cellsBegin(std::size_t row) const { return row == 0 ? 0 : rowEnds[row - 1]; }
    void clear() {
        texts.clear();
        cells.clear();
        rowEnds.clear();
        states.clear();
    }
};

class XmlTableParser {
public:
    // What a parse can tell after a piece.
    enum class Result {
        Parsed,
        NotUtf8,          // bytes that are not UTF-8, and no encoding declared
        UnknownEncoding,  // a declared encoding expat cannot read; problem() says so
        Malformed,        // not well-formed XML; problem() says where
    };
    // What to do with the rows.
    enum class Rows {
        Stop,    // stop at the element that holds them: the head is all
        States,  // keep each row's state only
        Values,  // keep every row whole
    };

    // `forcedEncoding` replaces the document's own (null: as it declares).
    XmlTableParser(const std::string& path, const char* forcedEncoding, Rows keep);
    ~XmlTableParser();
    XmlTableParser(const XmlTableParser&) = delete;
    XmlTableParser& operator=(const XmlTableParser&) = delete;

    // Parses the next piece of the document, `last` when it ends it. A file
    // that is XML but not a table, or a table this engine refuses, throws an
    // engine error. Once it stopped at the rows (Rows::Stop), or after a
    // result other than Parsed, nothing more is parsed.
    Result parse(std::string_view piece, bool last);
    // The document has been parsed to its end, or to its rows' start.
    bool done() const { return done_; }
    const std::string& problem() const { return problem_; }
    // Where in the document the fault that problem() tells of lies.
    std::uint64_t faultByte() const { return faultByte_; }

    // Rows alone. A data packet in UTF-8 that declares no namespace before
    // its rows may have its rows parsed apart from the document: with
    // `rowsAlone` set before the first parse, the parse stops (done())
    // right after the start tag of the element holding the rows, and
    // rowsStart() says where in the document the rows begin, or nothing
    // when the document is not such a packet. Then parseRows() takes the
    // rows' bytes as they stand in the document, piece by piece, each piece
    // whole elements among the rows and the last one the rest of the
    // document, and parses each as a document of its own: expat keeps no
    // count of the lines of a document it is given whole, which is a sixth
    // of its work over one handed over in pieces. It gives the rows and the
    // refusals the document's own parse gives, and false for a piece that
    // does not parse so (an element cut at the piece's start or end, text,
    // a comment cut, an element among the rows that is not a row, whose
    // line only the document's own parse can tell): the document is then
    // to be parsed whole again, the rows already taken skipped
    // (skipRows).
    bool rowsAlone = false;
    std::optional<std::size_t> rowsStart() const { return rowsStart_; }
    bool parseRows(std::string_view piece, bool last);
    // The first rows the parse passes over without keeping them: it counts
    // them and notes what they show as it does with any row.
    std::uint64_t skipRows = 0;

    // After the document's end: throws what the rows showed that no row may
    // hold when `reportDamage`, or notes it in `salvage` where given
    // (salvage.h); throws an engine error for a document that is no table.
    void finish(bool reportDamage, SalvageLog* salvage);

    XmlTableHead head;
    // The rows parsed so far that the caller has not cleared.
    XmlRows rows;
    // Rows parsed in all.
    std::uint64_t rowsParsed = 0;

private:
    enum class Node {
        Other, DataPacket, Metadata, Fields, Field, Params, RowData, Row,
        AdoRoot, Schema, ElementType, AttributeType, Datatype, Data, Insert, Update, Delete, Original, AdoRow,
        Stray  // among the rows, but not a row
    };

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL onEnd(void* self, const XML_Char*);
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int);
    static void XMLCALL onXmlDecl(void* self, const XML_Char*, const XML_Char* encoding, int);
    static int XMLCALL onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info);
    static void XMLCALL onNamespace(void* self, const XML_Char*, const XML_Char*);
    XML_Parser newParser(const char* encoding);
    void setHandlers(XML_Parser parser);

    void start(std::string_view name, const XML_Char** attributes);
    Node classify(std::string_view name) const;
    void readField(const XML_Char** attributes);
    void readAttributeType(const XML_Char** attributes);
    void readDatatype(const XML_Char** attributes);
    void readRow(const XML_Char** attributes);
    void readParams(const XML_Char** attributes);
    void indexFields();
    void noteStray(std::string_view name);
    void reportPassedOver(SalvageLog* salvage) const;
    // Handlers never throw through expat: they note the first refusal and
    // stop the parser; parse() throws it once expat has returned.
    void refuse(std::string problem, EngineStatus status = EngineStatus::DamagedHeader);

    const std::string& path_;
    const Rows keep_;
    const bool forced_;
    XML_Parser parser_ = nullptr;
    bool done_ = false;
    std::vector<Node> stack_;
    // Looked up by the attribute's name as expat hands it over.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> fieldByAttribute_;
    bool fieldsIndexed_ = false;
    bool declaredEncoding_ = false;
    // Rows alone: the document declares a namespace or an encoding other
    // than UTF-8 before its rows; where they start; the parser of the rows'
    // pieces, and whether it is parsing one.
    bool rowsNotAlone_ = false;
    std::optional<std::size_t> rowsStart_;
    XML_Parser rowParser_ = nullptr;
    bool inRowPiece_ = false;
    std::string refusal_;
    EngineStatus refusalStatus_ = EngineStatus::DamagedHeader;
    std::string problem_;
    std::uint64_t faultByte_ = 0;
    // The ADO column being read: its dt:type, rs:dbtype and rs:long.
    std::string adoType_, adoDbType_;
    bool adoLong_ = false;
    // What was passed over: the first of each kind, and how many.
    struct PassedOver {
        std::string first;     // an attribute or element name
        std::uint64_t at = 0;  // its row number, or its line
        std::uint64_t count = 0;
    };
    PassedOver unknownAttributes_;  // count: rows that have one
    PassedOver strays_;
};

}  // namespace engine
