// XML tables: the data packet a client dataset saves, and the persisted
// recordset ADO saves. Both are one table in one XML file; expat parses it.
//
// DATA PACKET
//
//   <?xml version="1.0" standalone="yes"?>
//   <DATAPACKET Version="2.0">
//     <METADATA>
//       <FIELDS>
//         <FIELD attrname="Name" fieldtype="string" WIDTH="24"/>     one per field, in order
//         <FIELD attrname="Paid" fieldtype="r8" SUBTYPE="Money"/>
//       </FIELDS>
//       <PARAMS CHANGE_LOG="1 0 4 2 1 8" LCID="1033"/>
//     </METADATA>
//     <ROWDATA>
//       <ROW RowState="5" Name="Tea" Paid="12.5"/>                   one per record
//       <ROW RowState="12" Name="Tea"/>
//     </ROWDATA>
//   </DATAPACKET>
//
//   FIELD: attrname names the field and its ROW attribute; fieldname, when
//   present, is the field's name. fieldtype (+ SUBTYPE) gives the kind
//   (kPacketTypes below); "nested" datasets are left out of the field list.
//
//   Values: null = attribute absent; "" is an empty text. Numbers with ".";
//   date yyyymmdd; time hh:nn:ss + 3 digits of ms without separator;
//   dateTime yyyymmddThh:nn:ss + ms, or the date alone; boolean TRUE/FALSE;
//   BLOB and bytes kinds report whether the attribute has content. Their
//   contents: text memos (SUBTYPE Text, WideText, Formatted) are the text
//   itself; every other bin.hex value is base64. A graphic's bytes open
//   with a head before the picture (engine/graphic_head.h).
//
//   Change log (a packet saved with edits not yet applied): RowState is a
//   set of bits, 1 original (a before-image), 2 deleted, 4 inserted,
//   8 modified. CHANGE_LOG holds triples "entry base kind": entry is the
//   1-based ROW number of a change, base the row it changes (0 for none),
//   kind its bits. The current table is the rows in document order with
//   each original replaced, in its place, by its latest modification, and
//   deleted rows left out. A real packet taught the Org bit: the original
//   of a modified insert reads RowState="5" and its new version "12".
//
// ADO RECORDSET
//
//   <xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"
//        xmlns:dt="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"
//        xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema">
//     <s:Schema id="RowsetSchema"><s:ElementType name="row">
//       <s:AttributeType name="Amount" rs:number="1" [rs:name="real name"]>
//         <s:datatype dt:type="number" rs:dbtype="currency" [rs:long="true"]/>
//       </s:AttributeType> ...
//     </s:ElementType></s:Schema>
//     <rs:data>
//       <z:row Amount="12.5"/>                           current rows, also
//       <rs:insert><z:row .../></rs:insert>              inside rs:insert and
//       <rs:update><z:row .../><rs:original><z:row/>     rs:update; rows in
//       </rs:original></rs:update>                       rs:original and
//       <rs:delete><z:row .../></rs:delete>              rs:delete are not
//     </rs:data>
//   </xml>
//
//   Values: dateTime yyyy-mm-ddThh:mm:ss[.fff], date yyyy-mm-dd, booleans
//   True/False or 1/0, numbers with "."; bin.hex as hexadecimal digits.
//
// Nothing that may hold values is passed over without a word: an attribute
// of a row that names no field (and has no namespace), and an element among the rows that is not a
// row (nor, in a recordset, a section of changes), are damage. Salvage
// leaves them out and says so. Nested datasets (elements inside a ROW) are
// another table's records and stay out of this one.
//
// Encodings follow the XML declaration; single-byte code pages that expat
// lacks come from the engine's code pages, and a multi-byte one (Shift_JIS,
// Big5, GBK) converts the document to UTF-8 before expat reads it. A packet without a declaration
// whose bytes are not UTF-8 was saved in the writer's ANSI code page, which
// the file does not name; it is guessed from the bytes (windows-1251, the
// code page of the pages this program writes, when they tell nothing).
// The user's code page (or guess) replaces the declaration, which writers
// are known to stamp whatever the text: the document is read in it as a
// whole. A byte-order mark is no such stamp (the bytes would not even parse
// otherwise): it is followed, and a request noted as not followed.
// A DTD is refused before anything in it is read, so no entity (internal or
// external) is ever expanded.
//
// Unverified: the deleted bit and delete triples (no real packet deletes a
// row); ADO update/insert/delete sections (the real recordset has none);
// fixedFMT values; UTF-16 files.
#include <expat.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <unordered_map>

#include "common/ascii_case.h"
#include "common/binary_text.h"
#include "common/message_quote.h"
#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/drivers/drivers.h"
#include "engine/drivers/xml/xml_value_text.h"
#include "engine/engine_error.h"
#include "engine/graphic_head.h"
#include "engine/mapped_file.h"
#include "engine/salvage.h"

namespace engine {

namespace {

using namespace xml_text;

// expat joins a namespace URI and a local name with this character.
constexpr char kNamespaceSeparator = '\x01';
constexpr std::string_view kRowsetNamespace = "urn:schemas-microsoft-com:rowset";
constexpr std::string_view kSchemaNamespace = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr std::string_view kDatatypeNamespace = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr std::string_view kRowNamespace = "#RowsetSchema";
constexpr int kAnsiFallbackCodePage = 1251;
// The evidence for a guessed code page is read in pieces of about this size.
constexpr std::size_t kSamplePiece = 4096;
constexpr std::size_t kParseChunk = 1 << 20;

enum RowStateBits : unsigned { kOriginal = 1, kDeleted = 2, kInserted = 4, kModified = 8 };

// ---- kinds -----------------------------------------------------------------

struct PacketType {
    std::string_view fieldtype;
    std::string_view subtype;  // empty: any subtype not listed
    TFieldType kind;
};

constexpr PacketType kPacketTypes[] = {
    {"string", "Guid", ftGuid},          {"string", "", ftString},
    {"string.uni", "", ftWideString},    {"i1", "", ftSmallint},
    {"ui1", "", ftSmallint},             {"i2", "", ftSmallint},
    {"ui2", "", ftWord},                 {"i4", "Autoinc", ftAutoInc},
    {"i4", "", ftInteger},               {"ui4", "", ftLargeint},
    {"i8", "", ftLargeint},              {"r4", "", ftFloat},
    {"r8", "Money", ftCurrency},         {"r8", "", ftFloat},
    {"fixed", "", ftBCD},                {"fixedFMT", "", ftFMTBcd},
    {"boolean", "", ftBoolean},          {"date", "", ftDate},
    {"time", "", ftTime},                {"dateTime", "", ftDateTime},
    {"SQLdateTime", "", ftTimeStamp},    {"bin.hex", "Binary", ftBlob},
    {"bin.hex", "Text", ftMemo},         {"bin.hex", "WideText", ftMemo},
    {"bin.hex", "Formatted", ftFmtMemo}, {"bin.hex", "Graphics", ftGraphic},
    {"bin.hex", "TypedBinary", ftTypedBinary}, {"bin.hex", "Ole", ftParadoxOle},
    {"bin.hex", "", ftVarBytes},
};

std::optional<TFieldType> packetKind(std::string_view fieldtype, std::string_view subtype) {
    for (const PacketType& t : kPacketTypes)
        if (vel::equalsIgnoreAsciiCase(t.fieldtype, fieldtype) &&
            (t.subtype.empty() || vel::equalsIgnoreAsciiCase(t.subtype, subtype)))
            return t.kind;
    return std::nullopt;
}

// An ADO column's kind from dt:type, rs:dbtype and rs:long.
TFieldType adoKind(std::string_view type, std::string_view dbtype, bool isLong) {
    if (type == "string") return isLong ? ftMemo : (dbtype == "wstr" ? ftWideString : ftString);
    if (type == "bin.hex") return isLong ? ftBlob : ftVarBytes;
    if (type == "boolean") return ftBoolean;
    if (type == "i1" || type == "ui1" || type == "i2") return ftSmallint;
    if (type == "ui2") return ftWord;
    if (type == "int" || type == "i4") return ftInteger;
    if (type == "ui4" || type == "i8" || type == "ui8") return ftLargeint;
    if (type == "r4" || type == "r8" || type == "float") return ftFloat;
    if (type == "number") {
        if (dbtype == "currency") return ftCurrency;
        if (dbtype == "numeric" || dbtype == "decimal") return ftBCD;
        return ftFloat;
    }
    if (type == "dateTime" || type == "dateTime.tz") return ftDateTime;
    if (type == "date") return ftDate;
    if (type == "time" || type == "time.tz") return ftTime;
    if (type == "uuid") return ftGuid;
    return ftString;  // a variant column: its values are text
}

// ---- the table ---------------------------------------------------------------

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

// An attribute's whole number; -1 when it is not one.
int attributeNumber(std::string_view text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value : -1;
}

// A value a row holds: its field, and where its text lies in the text store.
struct Cell {
    std::uint32_t field;
    std::uint32_t size;
    std::size_t offset;
};

// Rows hold only the values they have (a field without a cell in a row is
// null there), so the memory taken follows the bytes of the file, however
// many fields the table declares and however few of them its rows fill.
struct XmlTable {
    std::vector<XmlField> fields;
    std::vector<LeftOutField> leftOut;
    std::string texts;
    std::vector<Cell> cells;               // row after row, each row's in field order
    std::vector<std::size_t> rowEnds;      // one per row: the end of its cells
    std::vector<unsigned> rowStates;       // one per row
    std::vector<std::uint64_t> changeLog;  // CHANGE_LOG numbers, in order
    std::vector<std::size_t> currentRows;  // the rows published, in order
    bool hexBinary = false;                // binary values as hex digits (ADO), else base64
};

// The rows a packet with a change log publishes (see the header comment).
std::vector<std::size_t> currentRows(const std::vector<unsigned>& states, const std::vector<std::uint64_t>& log) {
    const std::size_t count = states.size();
    std::vector<std::size_t> replacement(count, count);  // count: none
    std::vector<bool> placed(count, false);
    for (std::size_t i = 0; i + 2 < log.size(); i += 3) {
        const std::uint64_t entry = log[i], base = log[i + 1], kind = log[i + 2];
        if ((kind & kModified) == 0 || entry == 0 || base == 0 || entry > count || base > count) continue;
        replacement[base - 1] = entry - 1;
        placed[entry - 1] = true;
    }
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < count; ++i) {
        if (placed[i] && (states[i] & kModified) != 0) continue;  // published in its original's place
        std::size_t row = i;
        // Follow the chain of modifications; it can be no longer than the rows.
        for (std::size_t steps = 0; (states[row] & kOriginal) != 0 && replacement[row] != count && steps < count;
             ++steps)
            row = replacement[row];
        if ((states[row] & kDeleted) != 0) continue;
        rows.push_back(row);
    }
    return rows;
}

// ---- parsing -------------------------------------------------------------------

enum class Flavour { Unknown, DataPacket, AdoRecordset };

class XmlTableParser {
public:
    explicit XmlTableParser(const std::string& path) : path_(path) {}

    enum class Result {
        Parsed,
        NotUtf8,    // bytes that are not UTF-8, and no encoding declared
        UnknownEncoding,  // a declared encoding expat cannot read; problem() says so
        Malformed,  // not well-formed XML; problem() says where
    };
    // Parses `bytes` into `table`. A file that is XML but not a table, or a
    // table this engine refuses, throws an engine error.
    Result parse(std::string_view bytes, const char* forcedEncoding);
    const std::string& problem() const { return problem_; }

    XmlTable table;
    Flavour flavour = Flavour::Unknown;

private:
    // Elements the parser cares about; everything else is skipped.
    enum class Node {
        Other, DataPacket, Metadata, Fields, Field, Params, RowData, Row,
        AdoRoot, Schema, ElementType, AttributeType, Datatype, Data, Insert, Update, Delete, Original, AdoRow,
        Stray  // among the rows, but not a row
    };

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<XmlTableParser*>(self)->start(name, attributes);
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) { static_cast<XmlTableParser*>(self)->stack_.pop_back(); }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<XmlTableParser*>(self)->refuse("The XML file declares a DTD, which is not accepted in a data packet.",
                                                   EngineStatus::NotATable);
    }
    static void XMLCALL onXmlDecl(void* self, const XML_Char*, const XML_Char* encoding, int) {
        static_cast<XmlTableParser*>(self)->declaredEncoding_ = encoding != nullptr;
    }
    static int XMLCALL onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info);

    void start(std::string_view name, const XML_Char** attributes);
    Node classify(std::string_view name) const;
    void readField(const XML_Char** attributes);
    void readAttributeType(const XML_Char** attributes);
    void readDatatype(const XML_Char** attributes);
    void readRow(const XML_Char** attributes);
    void readParams(const XML_Char** attributes);
    void indexFields();
    void noteStray(std::string_view name);
    void reportPassedOver() const;
    // Handlers never throw through expat: they note the first refusal and
    // stop the parser; parse() throws it once expat has returned.
    void refuse(std::string problem, EngineStatus status = EngineStatus::DamagedHeader) {
        if (!refusal_.empty()) return;
        refusal_ = std::move(problem);
        refusalStatus_ = status;
        XML_StopParser(parser_, XML_FALSE);
    }

    const std::string& path_;
    XML_Parser parser_ = nullptr;
    std::vector<Node> stack_;
    std::unordered_map<std::string, std::size_t> fieldByAttribute_;
    bool fieldsIndexed_ = false;
    bool declaredEncoding_ = false;
    std::string refusal_;
    EngineStatus refusalStatus_ = EngineStatus::DamagedHeader;
    std::string problem_;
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

// Single-byte code pages expat lacks (windows-1251, cp866, ibm437, KOI8-R ...);
// multi-byte ones are converted before expat sees the text.
int XMLCALL XmlTableParser::onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const CodePage* found = CodePage::named(name);
    if (!found || !found->isSingleByte()) return XML_STATUS_ERROR;
    const CodePage& page = *found;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string utf8 = page.toUtf8(std::string(1, static_cast<char>(byte)));
        // Decode the one character; several bytes mean a multi-byte code page.
        const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
        int cp = -1;
        if (utf8.size() == 1) cp = u[0];
        else if (utf8.size() == 2) cp = ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
        else if (utf8.size() == 3) cp = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
        if (cp == 0xFFFD || (byte < 0x80 && cp != byte)) cp = -1;
        info->map[byte] = cp;
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

XmlTableParser::Node XmlTableParser::classify(std::string_view name) const {
    const std::size_t sep = name.find(kNamespaceSeparator);
    const std::string_view ns = sep == std::string_view::npos ? std::string_view() : name.substr(0, sep);
    const std::string_view local = sep == std::string_view::npos ? name : name.substr(sep + 1);
    const Node parent = stack_.empty() ? Node::Other : stack_.back();
    if (stack_.empty()) {
        if (ns.empty() && local == "DATAPACKET") return Node::DataPacket;
        if (local == "xml") return Node::AdoRoot;
        return Node::Other;
    }
    if (flavour == Flavour::DataPacket) {
        if (parent == Node::DataPacket && local == "METADATA") return Node::Metadata;
        if (parent == Node::Metadata && local == "FIELDS") return Node::Fields;
        if (parent == Node::Fields && local == "FIELD") return Node::Field;
        if (parent == Node::Metadata && local == "PARAMS") return Node::Params;
        if (parent == Node::DataPacket && local == "ROWDATA") return Node::RowData;
        if (parent == Node::RowData) return local == "ROW" ? Node::Row : Node::Stray;
        return Node::Other;
    }
    if (ns == kSchemaNamespace) {
        if (parent == Node::AdoRoot && local == "Schema") return Node::Schema;
        if (parent == Node::Schema && local == "ElementType") return Node::ElementType;
        if (parent == Node::ElementType && local == "AttributeType") return Node::AttributeType;
        if (parent == Node::AttributeType && local == "datatype") return Node::Datatype;
    }
    if (ns == kRowsetNamespace) {
        if (parent == Node::AdoRoot && local == "data") return Node::Data;
        if (parent == Node::Data && local == "insert") return Node::Insert;
        if (parent == Node::Data && local == "update") return Node::Update;
        if (parent == Node::Data && local == "delete") return Node::Delete;
        if (parent == Node::Update && local == "original") return Node::Original;
    }
    if (parent == Node::Data || parent == Node::Insert || parent == Node::Update)
        return ns == kRowNamespace && local == "row" ? Node::AdoRow : Node::Stray;
    return Node::Other;
}

void XmlTableParser::start(std::string_view name, const XML_Char** attributes) {
    // After a refusal expat may still report elements; they only keep the stack even.
    const Node node = refusal_.empty() ? classify(name) : Node::Other;
    stack_.push_back(node);
    switch (node) {
    case Node::DataPacket: flavour = Flavour::DataPacket; break;
    case Node::AdoRoot: flavour = Flavour::AdoRecordset; break;
    case Node::Field: readField(attributes); break;
    case Node::AttributeType: readAttributeType(attributes); break;
    case Node::Datatype: readDatatype(attributes); break;
    case Node::Params: readParams(attributes); break;
    case Node::Row: case Node::AdoRow: readRow(attributes); break;
    case Node::Stray: noteStray(name); break;
    default: break;
    }
}

void XmlTableParser::noteStray(std::string_view name) {
    if (strays_.count++ > 0) return;
    const std::size_t sep = name.find(kNamespaceSeparator);
    strays_.first = sep == std::string_view::npos ? name : name.substr(sep + 1);
    strays_.at = XML_GetCurrentLineNumber(parser_);
}

// Salvage leaves out what was passed over; without it the table is refused.
void XmlTableParser::reportPassedOver() const {
    if (unknownAttributes_.count > 0)
        damagedButSalvageable(EngineStatus::DamagedData,
                              "The XML table is damaged: row " + std::to_string(unknownAttributes_.at) +
                                  " has the attribute " + vel::quoteForMessage(unknownAttributes_.first) +
                                  ", which names no field.",
                              "Left out the values of attributes that name no field, in " +
                                  std::to_string(unknownAttributes_.count) + " rows.",
                              path_);
    if (strays_.count > 0)
        damagedButSalvageable(EngineStatus::DamagedData,
                              "The XML table is damaged: among its rows, line " + std::to_string(strays_.at) +
                                  " holds the element " + vel::quoteForMessage(strays_.first) + ", which is not a row.",
                              "Left out " + std::to_string(strays_.count) + " such elements.", path_);
}

void XmlTableParser::readField(const XML_Char** attributes) {
    std::string_view attrname, fieldname, fieldtype, subtype, width, decimals;
    for (const XML_Char** a = attributes; *a; a += 2) {
        const std::string_view key = a[0];
        if (key == "attrname") attrname = a[1];
        else if (key == "fieldname") fieldname = a[1];
        else if (key == "fieldtype") fieldtype = a[1];
        else if (vel::equalsIgnoreAsciiCase(key, "SUBTYPE")) subtype = a[1];
        else if (vel::equalsIgnoreAsciiCase(key, "WIDTH")) width = a[1];
        else if (vel::equalsIgnoreAsciiCase(key, "DECIMALS")) decimals = a[1];
    }
    if (attrname.empty()) return refuse("A FIELD of the data packet has no attrname.");
    if (fieldtype == "nested") {  // a nested dataset: an object kind, not a field
        table.leftOut.push_back({std::string(fieldname.empty() ? attrname : fieldname),
                                 "it is a nested dataset, the records of another table"});
        return;
    }
    const std::optional<TFieldType> kind = packetKind(fieldtype, subtype);
    if (!kind)
        return refuse("The field " + vel::quoteForMessage(attrname) + " has the type " +
                          vel::quoteForMessage(fieldtype) + ", which this engine does not read.",
               EngineStatus::Unsupported);
    table.fields.push_back({std::string(fieldname.empty() ? attrname : fieldname), std::string(attrname), *kind,
                            std::string(fieldtype) + (subtype.empty() ? "" : ":" + std::string(subtype)),
                            attributeNumber(width), attributeNumber(decimals)});
}

void XmlTableParser::readAttributeType(const XML_Char** attributes) {
    std::string_view name, realName;
    adoType_.clear();
    adoDbType_.clear();
    adoLong_ = false;
    for (const XML_Char** a = attributes; *a; a += 2) {
        const std::string_view key = a[0];
        if (key == "name") name = a[1];
        else if (key == std::string(kRowsetNamespace) + kNamespaceSeparator + "name") realName = a[1];
    }
    if (name.empty()) return refuse("An AttributeType of the ADO schema has no name.");
    table.fields.push_back({std::string(realName.empty() ? name : realName), std::string(name), ftString, {}, -1, -1});
    readDatatype(attributes);  // dt:type may sit on the AttributeType itself
}

void XmlTableParser::readDatatype(const XML_Char** attributes) {
    if (table.fields.empty()) return;
    const std::string type = std::string(kDatatypeNamespace) + kNamespaceSeparator + "type";
    const std::string dbtype = std::string(kRowsetNamespace) + kNamespaceSeparator + "dbtype";
    const std::string isLong = std::string(kRowsetNamespace) + kNamespaceSeparator + "long";
    const std::string maxLength = std::string(kDatatypeNamespace) + kNamespaceSeparator + "maxLength";
    XmlField& field = table.fields.back();
    for (const XML_Char** a = attributes; *a; a += 2) {
        if (a[0] == type) adoType_ = a[1];
        else if (a[0] == dbtype) adoDbType_ = a[1];
        else if (a[0] == isLong) adoLong_ = vel::equalsIgnoreAsciiCase(a[1], "true");
        else if (a[0] == maxLength) field.width = attributeNumber(a[1]);
    }
    field.kind = adoKind(adoType_, adoDbType_, adoLong_);
    // The schema's own names of the type: "string", or "number:currency".
    field.typeCode = adoType_ + (adoDbType_.empty() ? "" : ":" + adoDbType_);
}

void XmlTableParser::readParams(const XML_Char** attributes) {
    for (const XML_Char** a = attributes; *a; a += 2) {
        if (std::string_view(a[0]) != "CHANGE_LOG") continue;
        std::string_view rest = a[1];
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            const std::string_view number = rest.substr(0, space);
            if (!number.empty()) {
                const auto n = parseInteger(number);
                if (!n || *n < 0) return refuse("The change log of the data packet is not a list of numbers.");
                table.changeLog.push_back(static_cast<std::uint64_t>(*n));
            }
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
    }
}

void XmlTableParser::indexFields() {
    if (table.fields.size() > UINT32_MAX) return refuse("The XML table declares more fields than this engine reads.");
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (!fieldByAttribute_.emplace(table.fields[i].attribute, i).second)
            refuse("Two fields of the XML table share the name " + vel::quoteForMessage(table.fields[i].attribute) +
                   ".");
    fieldsIndexed_ = true;
}

void XmlTableParser::readRow(const XML_Char** attributes) {
    if (!fieldsIndexed_) indexFields();
    const std::size_t first = table.cells.size();
    unsigned state = 0;
    bool unknownAttribute = false;
    for (const XML_Char** a = attributes; *a; a += 2) {
        const std::string_view key = a[0], value = a[1];
        if (flavour == Flavour::DataPacket && key == "RowState") {
            const auto n = parseInteger(value);
            if (!n || *n < 0) return refuse("A ROW of the data packet has a RowState that is not a number.");
            state = static_cast<unsigned>(*n);
            continue;
        }
        // Values sit in attributes without a namespace; one with a namespace
        // is the writer's own mark (ADO's rs:forcenull names fields that are
        // null, and so absent, already).
        if (key.find(kNamespaceSeparator) != std::string_view::npos) continue;
        const auto field = fieldByAttribute_.find(std::string(key));
        if (field == fieldByAttribute_.end()) {
            if (unknownAttribute) continue;
            unknownAttribute = true;
            if (unknownAttributes_.count++ == 0) {
                unknownAttributes_.first = key;
                unknownAttributes_.at = table.rowStates.size() + 1;
            }
            continue;
        }
        if (value.size() > UINT32_MAX) return refuse("A value of the XML table is too long.");
        table.cells.push_back(Cell{static_cast<std::uint32_t>(field->second), static_cast<std::uint32_t>(value.size()),
                                   table.texts.size()});
        table.texts.append(value);
    }
    // XML allows no attribute twice in an element, so no field comes twice.
    std::sort(table.cells.begin() + static_cast<std::ptrdiff_t>(first), table.cells.end(),
              [](const Cell& a, const Cell& b) { return a.field < b.field; });
    table.rowEnds.push_back(table.cells.size());
    table.rowStates.push_back(state);
}

XmlTableParser::Result XmlTableParser::parse(std::string_view bytes, const char* forcedEncoding) {
    parser_ = XML_ParserCreateNS(forcedEncoding, kNamespaceSeparator);
    if (!parser_) throw std::bad_alloc();
    struct Releaser {
        XML_Parser p;
        ~Releaser() { XML_ParserFree(p); }
    } releaser{parser_};
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, onStart, onEnd);
    XML_SetStartDoctypeDeclHandler(parser_, onDoctype);
    XML_SetXmlDeclHandler(parser_, onXmlDecl);
    XML_SetUnknownEncodingHandler(parser_, onUnknownEncoding, nullptr);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);

    std::size_t pos = 0;
    do {
        const std::size_t n = std::min(kParseChunk, bytes.size() - pos);
        const bool last = pos + n == bytes.size();
        if (XML_Parse(parser_, bytes.data() + pos, static_cast<int>(n), last) != XML_STATUS_OK) {
            if (!refusal_.empty()) throwEngineError(refusalStatus_, refusal_, path_);
            const XML_Error code = XML_GetErrorCode(parser_);
            if (code == XML_ERROR_NO_MEMORY) tableOutOfMemory(path_);
            if (code == XML_ERROR_INVALID_TOKEN && !declaredEncoding_ && !forcedEncoding) return Result::NotUtf8;
            problem_ = "The XML file is not well-formed: " + std::string(XML_ErrorString(code)) + " at line " +
                       std::to_string(XML_GetCurrentLineNumber(parser_)) + ".";
            return code == XML_ERROR_UNKNOWN_ENCODING ? Result::UnknownEncoding : Result::Malformed;
        }
        pos += n;
    } while (pos < bytes.size());
    if (flavour == Flavour::Unknown)
        throwEngineError(EngineStatus::NotATable, "The XML file is neither a data packet nor an ADO recordset.", path_);
    if (!fieldsIndexed_) indexFields();
    if (!refusal_.empty()) throwEngineError(refusalStatus_, refusal_, path_);
    reportPassedOver();
    return Result::Parsed;
}

// ---- the driver ------------------------------------------------------------------

// The driver and each of its cursors: one position over the table they share.
class XmlDataPacketDriver : public TableDriver {
public:
    XmlDataPacketDriver(std::string path, XmlTable table, TableFacts facts)
        : path_(std::move(path)),
          shared_(std::make_shared<const XmlTable>(std::move(table))),
          table_(*shared_),
          facts_(std::move(facts)) {
        for (const XmlField& f : table_.fields) fields_.push_back({f.name, f.kind, f.typeCode, f.width, f.decimals});
    }
    XmlDataPacketDriver(const XmlDataPacketDriver& other)
        : path_(other.path_), shared_(other.shared_), table_(*shared_), facts_(other.facts_), fields_(other.fields_) {}

    const std::vector<FieldDef>& fields() const override { return fields_; }
    std::vector<LeftOutField> leftOutFields() const override { return table_.leftOut; }
    std::vector<std::string> files() const override { return {path_}; }
    bool first() override {
        current_ = 0;
        return current_ < table_.currentRows.size();
    }
    bool next() override {
        if (current_ < table_.currentRows.size()) ++current_;
        return current_ < table_.currentRows.size();
    }
    void read(std::size_t index, Value& out) override;
    bool readContents(std::size_t index, std::string& out) override;
    std::optional<std::uint64_t> recordCountHint() const override { return table_.currentRows.size(); }
    TableFacts facts() const override { return facts_; }
    // Walked whole, by cursors of their own.
    std::unique_ptr<TableDriver> partCursor(std::uint64_t, std::uint64_t) const override {
        return std::make_unique<XmlDataPacketDriver>(*this);
    }

private:
    [[noreturn]] void badValue(std::size_t index, std::string_view text, std::string_view what) const {
        throwEngineError(EngineStatus::DamagedData,
                         "The value " + vel::quoteForMessage(text) + " of field " +
                             vel::quoteForMessage(fields_[index].name) + " is not " + std::string(what) + ".",
                         path_);
    }

    [[noreturn]] void badContents(std::size_t index, std::string_view form) const {
        throwEngineError(EngineStatus::DamagedData,
                         "The value of field " + vel::quoteForMessage(fields_[index].name) + " in record " +
                             std::to_string(current_ + 1) + " is not " + std::string(form) + ".",
                         path_);
    }
    // The text of field `index` in the current row; nullopt when absent.
    std::optional<std::string_view> cellText(std::size_t index) const;

    std::string path_;
    std::shared_ptr<const XmlTable> shared_;
    const XmlTable& table_;
    TableFacts facts_;
    std::vector<FieldDef> fields_;
    std::size_t current_ = 0;
};

std::optional<std::string_view> XmlDataPacketDriver::cellText(std::size_t index) const {
    const std::size_t row = table_.currentRows[current_];
    const auto rowBegin = table_.cells.begin() + static_cast<std::ptrdiff_t>(row == 0 ? 0 : table_.rowEnds[row - 1]);
    const auto rowEnd = table_.cells.begin() + static_cast<std::ptrdiff_t>(table_.rowEnds[row]);
    const auto cell = std::lower_bound(rowBegin, rowEnd, index,
                                       [](const Cell& c, std::size_t field) { return c.field < field; });
    if (cell == rowEnd || cell->field != index) return std::nullopt;
    return std::string_view(table_.texts).substr(cell->offset, cell->size);
}

bool XmlDataPacketDriver::readContents(std::size_t index, std::string& out) {
    const std::optional<std::string_view> text = cellText(index);
    if (!text || text->empty()) return false;
    const TFieldType kind = fields_[index].type;
    if (isTextMemoKind(kind)) {
        out.assign(*text);
        return true;
    }
    // Writers may break long values into lines.
    std::string encoded(*text);
    std::erase_if(encoded, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    std::optional<std::string> bytes = table_.hexBinary ? vel::bytesOfHexDigits(encoded) : vel::bytesOfBase64(encoded);
    if (!bytes) badContents(index, table_.hexBinary ? "hexadecimal digits" : "base64");
    out = std::move(*bytes);
    if (kind == ftGraphic) dropGraphicHead(out);
    return true;
}

void XmlDataPacketDriver::read(std::size_t index, Value& out) {
    const std::optional<std::string_view> cell = cellText(index);
    if (!cell) return out.setNull();
    const std::string_view text = *cell;
    const TFieldType kind = fields_[index].type;
    if (isBlobKind(kind) || kind == ftVarBytes || kind == ftBytes) return out.setHasContent(!text.empty());
    switch (kind) {
    case ftSmallint: case ftWord: case ftInteger: case ftAutoInc: case ftLargeint:
        if (const auto v = parseInteger(text)) return out.setInteger(*v);
        badValue(index, text, "a whole number");
    case ftFloat: case ftCurrency:
        if (const auto v = parseNumber(text)) return out.setNumber(*v);
        badValue(index, text, "a number");
    case ftBCD: case ftFMTBcd:
        if (const auto v = parseFixed(text)) return v->overflow ? out.setBcdOverflow() : out.setInteger(v->value);
        badValue(index, text, "a decimal number");
    case ftBoolean:
        if (const auto v = parseBoolean(text)) return out.setInteger(*v ? 1 : 0);
        badValue(index, text, "a boolean");
    case ftDate: {
        std::size_t used = 0;
        if (const auto d = parseDate(text, used); d && used == text.size()) return out.setDate(*d);
        badValue(index, text, "a date");
    }
    case ftTime:
        if (const auto ms = parseTime(text)) return out.setTime(*ms);
        badValue(index, text, "a time");
    case ftDateTime: case ftTimeStamp: {
        std::size_t used = 0;
        const auto d = parseDate(text, used);
        if (d && used == text.size()) return out.setDateTime(*d, 0);
        if (d && text.size() > used + 1 && text[used] == 'T')
            if (const auto ms = parseTime(text.substr(used + 1))) return out.setDateTime(*d, *ms);
        badValue(index, text, "a date and time");
    }
    default: return out.setText(text);
    }
}

// Skips a byte-order mark and white space; UTF-16 text is narrowed to its
// ASCII bytes, which is all recognition needs.
std::string asciiStart(Bytes head) {
    std::string s;
    std::size_t step = 1, pos = 0;
    if (head.size() >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
        step = 2;
        pos = head[0] == 0xFF ? 2 : 3;
    } else if (head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        pos = 3;
    }
    for (; pos < head.size(); pos += step) s += static_cast<char>(head[pos]);
    const std::size_t text = s.find_first_not_of(" \t\r\n");
    return text == std::string::npos ? std::string() : s.substr(text);
}

bool startsWithByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// The encoding the XML declaration names, if the document starts with one
// that names any.
std::optional<std::string_view> declaredEncoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml")) return std::nullopt;
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return std::nullopt;
    at = declaration.find_first_not_of(" \t\r\n=", at + std::string_view("encoding").size());
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) return std::nullopt;
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return declaration.substr(at + 1, end - at - 1);
}

// The document's bytes in pieces that end after a '>': markup is ASCII, so
// no piece cuts a character of a multi-byte code page in two.
void sampleDocument(std::string_view bytes, CodePageGuess& guess) {
    while (!bytes.empty()) {
        const std::size_t close = bytes.find('>', std::min(kSamplePiece, bytes.size() - 1));
        const std::size_t size = close == std::string_view::npos ? bytes.size() : close + 1;
        guess.add(bytes.substr(0, size));
        bytes.remove_prefix(size);
    }
}

// The table, and its flavour as the format in `facts`.
XmlTable parsedTable(XmlTableParser& parser, XmlTableParser::Result result, const std::string& path,
                     TableFacts& facts) {
    if (result != XmlTableParser::Result::Parsed) throwEngineError(EngineStatus::DamagedData, parser.problem(), path);
    parser.table.hexBinary = parser.flavour == Flavour::AdoRecordset;
    facts.format = parser.flavour == Flavour::AdoRecordset ? "ADO recordset (XML)" : "XML data packet";
    return std::move(parser.table);
}

// The encoding the XML parser read the file in by itself: the declared one,
// else UTF-16 after its mark or UTF-8, as XML has it.
void describeXmlEncoding(TableFacts& facts, std::string_view bytes) {
    const std::optional<std::string_view> declared = declaredEncoding(bytes);
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    const std::string name(declared ? *declared : utf16 ? "UTF-16" : "UTF-8");
    const CodePageSource source = declared ? CodePageSource::Label : CodePageSource::Format;
    if (const CodePage* page = CodePage::named(name)) return describeCodePage(facts, *page, source);
    facts.codePage = name;
    facts.codePageSource = source;
}

XmlTable readXmlTable(std::string_view bytes, const std::string& path, TableFacts& facts) {
    const bool marked = startsWithByteOrderMark(bytes);
    if (marked)
        noteTextCodePageRequestNotFollowed("the file starts with a byte-order mark, which says how its text is kept");
    const std::optional<std::string_view> declared = declaredEncoding(bytes);
    const CodePage* labelled = declared ? CodePage::named(*declared) : nullptr;
    const bool followLabel = marked || requestedTextCodePage() == TextCodePageScope::Request::Label;
    if (followLabel) {
        XmlTableParser parser(path);
        const XmlTableParser::Result result = parser.parse(bytes, nullptr);
        const bool convertFirst = result == XmlTableParser::Result::NotUtf8 ||
                                  (result == XmlTableParser::Result::UnknownEncoding && labelled);
        if (!convertFirst) {
            describeXmlEncoding(facts, bytes);
            return parsedTable(parser, result, path, facts);
        }
    }
    // A declared code page expat cannot read, the code page asked for, or
    // one for text the file says nothing about: the document is read in it
    // whatever it declares.
    CodePageSource source = CodePageSource::Label;
    const CodePage& text =
        followLabel && labelled
            ? *labelled
            : chooseTextCodePage(labelled ? labelled->number() : 0, kAnsiFallbackCodePage,
                                 [&](CodePageGuess& guess) { sampleDocument(bytes, guess); }, path, &source);
    describeCodePage(facts, text, source);
    const std::string utf8 = text.toUtf8(bytes);
    XmlTableParser parser(path);
    return parsedTable(parser, parser.parse(utf8, "UTF-8"), path, facts);
}

}  // namespace

bool isXmlDataPacket(Bytes head) {
    const std::string start = asciiStart(head);
    if (start.empty() || start[0] != '<') return false;
    return start.find("<DATAPACKET") != std::string::npos || start.find(kRowsetNamespace) != std::string::npos;
}

std::unique_ptr<TableDriver> makeXmlDataPacketDriver(const MappedFile& file) {
    const std::string& path = file.path();
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    TableFacts facts;
    XmlTable table = file.readChecked([&] { return readXmlTable(bytes, path, facts); });
    // The table is read whole; the door keeps the file mapped while the
    // table is open, but its pages need not stay in memory beside it.
    file.release(0, file.size());
    table.currentRows = currentRows(table.rowStates, table.changeLog);
    return std::make_unique<XmlDataPacketDriver>(path, std::move(table), std::move(facts));
}

}  // namespace engine
