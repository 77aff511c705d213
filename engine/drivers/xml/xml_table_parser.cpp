/*
 * Turns an XML table's text, fed to expat piece by piece, into the fields in `head` and the cells
 * in `rows`. For each element expat calls start and onEnd, which keep a stack of element kinds;
 * classify judges an element by its parent there, and start hands it to the matching reader. A
 * reader that cannot accept something calls refuse, which stops expat, and parse throws once expat
 * has returned. parseRows runs a second expat parser over pieces of rows with the same handlers
 * and counters. finish comes last and makes the checks that need the whole document.
 */
#include "engine/drivers/xml/xml_table_parser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <new>

#include "common/ascii_case.h"
#include "common/message_quote.h"
#include "engine/code_pages/code_page.h"
#include "engine/drivers/xml/xml_change_log.h"
#include "engine/drivers/xml/xml_field_kinds.h"
#include "engine/drivers/xml/xml_value_text.h"
#include "engine/salvage.h"

namespace engine {

namespace {

using xml_text::parseInteger;

// expat joins a namespace URI and a local name with this character.
constexpr char kNamespaceSeparator = '\x01';
constexpr std::string_view kRowsetNamespace = "urn:schemas-microsoft-com:rowset";
constexpr std::string_view kSchemaNamespace = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr std::string_view kDatatypeNamespace = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr std::string_view kRowNamespace = "#RowsetSchema";

// An attribute's whole number; -1 when it is not one.
int attributeNumber(std::string_view text) {
    // "12" gives 12, while "12a", "-3" and an empty text (the attribute is absent) give -1.
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value : -1;
}

}  // namespace

// An encoding given here overrides the document's declaration in expat. forced_ remembers it,
// because parse then does not answer NotUtf8 and start does not offer the rows to be parsed alone.
XmlTableParser::XmlTableParser(const std::string& path, const char* forcedEncoding, Rows keep)
    : path_(path), keep_(keep), forced_(forcedEncoding != nullptr) {
    parser_ = newParser(forcedEncoding);
}

XML_Parser XmlTableParser::newParser(const char* encoding) {
    // With a namespace, a name arrives as URI, separator and local name, whatever prefix the
    // document uses; without one it arrives bare.
    XML_Parser parser = XML_ParserCreateNS(encoding, kNamespaceSeparator);
    if (!parser) throw std::bad_alloc();
    setHandlers(parser);
    return parser;
}

// Also called after XML_ParserReset, which clears the user data and the element handlers.
void XmlTableParser::setHandlers(XML_Parser parser) {
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    XML_SetXmlDeclHandler(parser, onXmlDecl);
    XML_SetUnknownEncodingHandler(parser, onUnknownEncoding, nullptr);
    XML_SetStartNamespaceDeclHandler(parser, onNamespace);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlTableParser::~XmlTableParser() {
    XML_ParserFree(parser_);
    if (rowParser_) XML_ParserFree(rowParser_);
}

void XMLCALL XmlTableParser::onNamespace(void* self, const XML_Char*, const XML_Char*) {
    // A piece of rows is parsed inside a bare DATAPACKET and ROWDATA, where a namespace declared
    // further out would be missing and its prefix unbound.
    static_cast<XmlTableParser*>(self)->rowsNotAlone_ = true;
}

void XMLCALL XmlTableParser::onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XmlTableParser*>(self)->start(name, attributes);
}

// start pushes one entry for every element, even where it returns early, so there is one to take
// off here.
void XMLCALL XmlTableParser::onEnd(void* self, const XML_Char*) { static_cast<XmlTableParser*>(self)->stack_.pop_back(); }

void XMLCALL XmlTableParser::onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<XmlTableParser*>(self)->refuse("The XML file declares a DTD, which is not accepted in a data packet.",
                                               EngineStatus::NotATable);
}

void XMLCALL XmlTableParser::onXmlDecl(void* self, const XML_Char*, const XML_Char* encoding, int) {
    auto& parser = *static_cast<XmlTableParser*>(self);
    // parse needs this to tell a document that names no encoding, and may be in an ANSI code page,
    // from one that is simply broken.
    parser.declaredEncoding_ = encoding != nullptr;
    // The parser for rows alone is created for UTF-8, so a document declared otherwise has to be
    // parsed whole.
    if (encoding && !vel::equalsIgnoreAsciiCase(encoding, "UTF-8")) parser.rowsNotAlone_ = true;
}

void XmlTableParser::refuse(std::string problem, EngineStatus status) {
    // The first refusal is the one reported; later ones tend to follow from it.
    if (!refusal_.empty()) return;
    refusal_ = std::move(problem);
    refusalStatus_ = status;
    // Nothing is thrown here, as an exception would have to pass through expat's C code. The
    // handler must return by itself after this call, and parse throws the refusal afterwards. The
    // parser stopped must be the one now running, hence the choice by inRowPiece_.
    XML_StopParser(inRowPiece_ ? rowParser_ : parser_, XML_FALSE);
}

// Single-byte code pages expat lacks (windows-1251, cp866, ibm437, KOI8-R ...);
// multi-byte ones are converted before expat sees the text.
int XMLCALL XmlTableParser::onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const CodePage* found = CodePage::named(name);
    // The error makes expat fail with XML_ERROR_UNKNOWN_ENCODING, which parse returns as
    // UnknownEncoding.
    if (!found || !found->isSingleByte()) return XML_STATUS_ERROR;
    const CodePage& page = *found;
    // expat wants a table from byte to code point, so each byte is converted to UTF-8 alone and
    // decoded back.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string utf8 = page.toUtf8(std::string(1, static_cast<char>(byte)));
        // Decode the one character; several bytes mean a multi-byte code page.
        const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
        // Byte 0xC0 of windows-1251 becomes D0 90 in UTF-8, and (0x10 << 6) | 0x10 gives 0x410.
        // Any length other than one to three bytes leaves -1, which expat takes as a byte that is
        // not valid.
        int cp = -1;
        if (utf8.size() == 1) cp = u[0];
        else if (utf8.size() == 2) cp = ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
        else if (utf8.size() == 3) cp = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
        // U+FFFD is the replacement character, so it marks a byte without a character of its own.
        // An ASCII byte must stand for itself, or expat could not recognise the markup.
        if (cp == 0xFFFD || (byte < 0x80 && cp != byte)) cp = -1;
        info->map[byte] = cp;
    }
    // With no multi-byte entries in the map expat needs no convert function, and there is no data
    // to release.
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Must be called before the element's own kind is pushed, so that the top of the stack is its
// parent.
XmlTableParser::Node XmlTableParser::classify(std::string_view name) const {
    const std::size_t sep = name.find(kNamespaceSeparator);
    const std::string_view ns = sep == std::string_view::npos ? std::string_view() : name.substr(0, sep);
    const std::string_view local = sep == std::string_view::npos ? name : name.substr(sep + 1);
    const Node parent = stack_.empty() ? Node::Other : stack_.back();
    if (stack_.empty()) {
        // The root decides the flavour. With another root it stays Unknown, the elements below
        // come out as Other, and finish refuses the file.
        if (ns.empty() && local == "DATAPACKET") return Node::DataPacket;
        if (local == "xml") return Node::AdoRoot;
        return Node::Other;
    }
    if (head.flavour == XmlFlavour::DataPacket) {
        if (parent == Node::DataPacket && local == "METADATA") return Node::Metadata;
        if (parent == Node::Metadata && local == "FIELDS") return Node::Fields;
        if (parent == Node::Fields && local == "FIELD") return Node::Field;
        if (parent == Node::Metadata && local == "PARAMS") return Node::Params;
        if (parent == Node::DataPacket && local == "ROWDATA") return Node::RowData;
        // Elements inside a ROW have Row as their parent and fall to Other, so they are not
        // counted as strays.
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
        // A row below "original" has Original as its parent and ends as Other: the values from
        // before an update are not read as a row.
        if (parent == Node::Update && local == "original") return Node::Original;
    }
    // This test must follow the ones above, or an "insert" directly under the data would be taken
    // for a stray.
    if (parent == Node::Data || parent == Node::Insert || parent == Node::Update || parent == Node::Delete)
        return ns == kRowNamespace && local == "row" ? Node::AdoRow : Node::Stray;
    return Node::Other;
}

void XmlTableParser::start(std::string_view name, const XML_Char** attributes) {
    // After a refusal expat may still report elements; they only keep the stack even.
    const Node node = refusal_.empty() ? classify(name) : Node::Other;
    // Pushed before any return below: expat may still call onEnd after a stop, as for an empty
    // element.
    stack_.push_back(node);
    // The schema has been read by now, and the caller wants no rows. The stop is a resumable one,
    // so XML_Parse reports no error and parse sees XML_SUSPENDED.
    if (keep_ == Rows::Stop && (node == Node::RowData || node == Node::Data)) {
        XML_StopParser(parser_, XML_TRUE);
        return;
    }
    // Each piece given to parseRows has a ROWDATA of its own, which must not be taken for the
    // document's.
    if (rowsAlone && node == Node::RowData && !inRowPiece_) {
        // The first byte after the tag: a nine-byte <ROWDATA> at offset 500 gives 509. It is an
        // offset into the file only where the text was not converted, hence the test of forced_.
        if (!rowsNotAlone_ && !forced_)
            rowsStart_ = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_) + XML_GetCurrentByteCount(parser_));
        // Parsed whole from here on where they are not alone.
        if (rowsStart_) XML_StopParser(parser_, XML_TRUE);
    }
    // The flavour set here is what classify goes by for the elements below the root.
    switch (node) {
    case Node::DataPacket: head.flavour = XmlFlavour::DataPacket; break;
    case Node::AdoRoot: head.flavour = XmlFlavour::AdoRecordset; break;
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
    // Its line is the document's parse's to tell.
    if (inRowPiece_) {
        // The stop makes parseRows return false, and the caller then parses the document whole.
        XML_StopParser(rowParser_, XML_FALSE);
        return;
    }
    // Details are kept of the first stray; the others are just counted.
    if (strays_.count++ > 0) return;
    const std::size_t sep = name.find(kNamespaceSeparator);
    strays_.first = sep == std::string_view::npos ? name : name.substr(sep + 1);
    strays_.at = XML_GetCurrentLineNumber(parser_);
}

// Salvage leaves out what was passed over; without it the table is refused.
void XmlTableParser::reportPassedOver(SalvageLog* salvage) const {
    // The count is of rows, not attributes: readRow adds one for a row however many unknown names
    // it has.
    if (unknownAttributes_.count > 0)
        damagedButSalvageable(salvage, EngineStatus::DamagedData,
                              "The XML table is damaged: row " + std::to_string(unknownAttributes_.at) +
                                  " has the attribute " + vel::quoteForMessage(unknownAttributes_.first) +
                                  ", which names no field.",
                              "Left out the values of attributes that name no field, in " +
                                  std::to_string(unknownAttributes_.count) + " rows.",
                              path_);
    if (strays_.count > 0)
        damagedButSalvageable(salvage, EngineStatus::DamagedData,
                              "The XML table is damaged: among its rows, line " + std::to_string(strays_.at) +
                                  " holds the element " + vel::quoteForMessage(strays_.first) + ", which is not a row.",
                              "Left out " + std::to_string(strays_.count) + " such elements.", path_);
}

void XmlTableParser::readField(const XML_Char** attributes) {
    // These views point into expat's memory, which lasts for this call, so what is kept is copied
    // into strings.
    std::string_view attrname, fieldname, fieldtype, subtype, width, decimals;
    // expat passes names and values in turn, a[0] and a[1], with a null pointer after the last
    // pair.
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
    // Tested before packetKind, which does not know "nested" and would have the whole table
    // refused.
    if (fieldtype == "nested") {  // a nested dataset: an object kind, not a field
        head.leftOut.push_back({std::string(fieldname.empty() ? attrname : fieldname),
                                 "it is a nested dataset, the records of another table"});
        return;
    }
    const std::optional<TFieldType> kind = xml_kinds::packetKind(fieldtype, subtype);
    if (!kind)
        return refuse("The field " + vel::quoteForMessage(attrname) + " has the type " +
                          vel::quoteForMessage(fieldtype) + ", which this engine does not read.",
               EngineStatus::Unsupported);
    // The field is shown under fieldname where there is one, while rows name it by attrname, so
    // both are kept. The type code joins type and subtype, as in "i4:Autoinc"; an absent width or
    // decimals is -1.
    head.fields.push_back({std::string(fieldname.empty() ? attrname : fieldname), std::string(attrname), *kind,
                            std::string(fieldtype) + (subtype.empty() ? "" : ":" + std::string(subtype)),
                            attributeNumber(width), attributeNumber(decimals)});
}

void XmlTableParser::readAttributeType(const XML_Char** attributes) {
    std::string_view name, realName;
    // Cleared once for each column, not in readDatatype, which can run twice for one column and
    // adds to what the first run found.
    adoType_.clear();
    adoDbType_.clear();
    adoLong_ = false;
    for (const XML_Char** a = attributes; *a; a += 2) {
        const std::string_view key = a[0];
        if (key == "name") name = a[1];
        else if (key == std::string(kRowsetNamespace) + kNamespaceSeparator + "name") realName = a[1];
    }
    if (name.empty()) return refuse("An AttributeType of the ADO schema has no name.");
    // ftString is provisional: readDatatype below sets the kind of the field just added.
    head.fields.push_back({std::string(realName.empty() ? name : realName), std::string(name), ftString, {}, -1, -1});
    readDatatype(attributes);  // dt:type may sit on the AttributeType itself
}

void XmlTableParser::readDatatype(const XML_Char** attributes) {
    // back() below needs a field to be there.
    if (head.fields.empty()) return;
    const std::string type = std::string(kDatatypeNamespace) + kNamespaceSeparator + "type";
    const std::string dbtype = std::string(kRowsetNamespace) + kNamespaceSeparator + "dbtype";
    const std::string isLong = std::string(kRowsetNamespace) + kNamespaceSeparator + "long";
    const std::string maxLength = std::string(kDatatypeNamespace) + kNamespaceSeparator + "maxLength";
    XmlField& field = head.fields.back();
    for (const XML_Char** a = attributes; *a; a += 2) {
        if (a[0] == type) adoType_ = a[1];
        else if (a[0] == dbtype) adoDbType_ = a[1];
        else if (a[0] == isLong) adoLong_ = vel::equalsIgnoreAsciiCase(a[1], "true");
        else if (a[0] == maxLength) field.width = attributeNumber(a[1]);
    }
    // Worked out afresh from what has been collected, so type and dbtype may stand on the
    // AttributeType, on its datatype child, or one on each. "number" alone gives ftFloat, and a
    // "currency" found later turns it into ftCurrency.
    field.kind = xml_kinds::adoKind(adoType_, adoDbType_, adoLong_);
    // The schema's own names of the type: "string", or "number:currency".
    field.typeCode = adoType_ + (adoDbType_.empty() ? "" : ":" + adoDbType_);
}

void XmlTableParser::readParams(const XML_Char** attributes) {
    for (const XML_Char** a = attributes; *a; a += 2) {
        if (std::string_view(a[0]) != "CHANGE_LOG") continue;
        std::string_view rest = a[1];
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            // After the last space the find gives npos, and the substr takes the rest as the last
            // number.
            const std::string_view number = rest.substr(0, space);
            // Two spaces in a row, or one at the end, leave an empty piece, which is passed over:
            // "1 0  4 " gives 1, 0 and 4.
            if (!number.empty()) {
                const auto n = parseInteger(number);
                if (!n || *n < 0) return refuse("The change log of the data packet is not a list of numbers.");
                head.changeLog.push_back(static_cast<std::uint64_t>(*n));
            }
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
    }
}

// Runs once, at the first row or, in a table without rows, from finish. The fields must have been
// read by then.
void XmlTableParser::indexFields() {
    // A cell stores its field's index in 32 bits.
    if (head.fields.size() > UINT32_MAX) return refuse("The XML table declares more fields than this engine reads.");
    for (std::size_t i = 0; i < head.fields.size(); ++i)
        if (!fieldByAttribute_.emplace(head.fields[i].attribute, i).second)
            refuse("Two fields of the XML table share the name " + vel::quoteForMessage(head.fields[i].attribute) +
                   ".");
    fieldsIndexed_ = true;
}

void XmlTableParser::readRow(const XML_Char** attributes) {
    if (!fieldsIndexed_) indexFields();
    // Rows are numbered from 1, and the count runs on from one piece to the next, in parseRows
    // too.
    const std::uint64_t number = ++rowsParsed;
    // With skipRows at 100, rows 1 to 100 are counted and checked again but not stored, and row
    // 101 is the first one kept.
    const bool kept = number > skipRows;
    const bool values = keep_ == Rows::Values && kept;
    const std::size_t first = rows.cells.size();
    // A recordset's deleted rows stand in a section of their own.
    const bool deletedRow = stack_.size() >= 2 && stack_[stack_.size() - 2] == Node::Delete;
    unsigned state = deletedRow ? unsigned{xml_change_log::kDeleted} : 0U;
    bool unknownAttribute = false;
    // Writers name a row's values in the fields' order: the field after the
    // one found last is tried before the lookup.
    std::size_t expected = 0;
    for (const XML_Char** a = attributes; *a; a += 2) {
        const std::string_view key = a[0], value = a[1];
        if (head.flavour == XmlFlavour::DataPacket && key == "RowState") {
            const auto n = parseInteger(value);
            if (!n || *n < 0) return refuse("A ROW of the data packet has a RowState that is not a number.");
            state = static_cast<unsigned>(*n);
            continue;
        }
        // Values sit in attributes without a namespace; one with a namespace
        // is the writer's own mark (ADO's rs:forcenull names fields that are
        // null, and so absent, already).
        if (key.find(kNamespaceSeparator) != std::string_view::npos) continue;
        std::size_t index = expected;
        // With fields A, B, C and a row naming A and C, A matches at 0; B is then expected, so C
        // goes through the lookup and gives 2.
        if (index >= head.fields.size() || head.fields[index].attribute != key) {
            const auto field = fieldByAttribute_.find(key);
            index = field == fieldByAttribute_.end() ? head.fields.size() : field->second;
        }
        // An index equal to the number of fields stands for a name not found.
        if (index == head.fields.size()) {
            // A row counts once, whatever the number of its unknown attributes.
            if (unknownAttribute) continue;
            unknownAttribute = true;
            if (unknownAttributes_.count++ == 0) {
                unknownAttributes_.first = key;
                unknownAttributes_.at = number;
            }
            continue;
        }
        if (value.size() > UINT32_MAX) return refuse("A value of the XML table is too long.");
        // This comes after the checks, so rows whose values are not kept are still examined for
        // unknown attributes and overlong values.
        if (!values) continue;
        expected = index + 1;
        // The offset is taken before the text is appended: "AB" and then "xyz" give offsets 0 and
        // 2, lengths 2 and 3, in the text "ABxyz".
        rows.cells.push_back(XmlCell{static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(value.size()),
                                     rows.texts.size()});
        rows.texts.append(value);
    }
    // XML allows no attribute twice in an element, so no field comes twice.
    std::sort(rows.cells.begin() + static_cast<std::ptrdiff_t>(first), rows.cells.end(),
              [](const XmlCell& a, const XmlCell& b) { return a.field < b.field; });
    // A running total of cells: a row's cells go from the previous row's end to its own, and a row
    // without values repeats the previous end.
    if (values) rows.rowEnds.push_back(rows.cells.size());
    // The bits the change log knows; the others say nothing of the row.
    if (kept) rows.states.push_back(static_cast<std::uint8_t>(state & 0x0F));
}

XmlTableParser::Result XmlTableParser::parse(std::string_view piece, bool last) {
    // Once the parse has ended or been stopped, further pieces are ignored.
    if (done_) return Result::Parsed;
    if (XML_Parse(parser_, piece.data(), static_cast<int>(piece.size()), last) == XML_STATUS_ERROR) {
        done_ = true;
        // Looked at first, because after a refusal expat's own error merely says that the parse
        // was aborted.
        if (!refusal_.empty()) throwEngineError(refusalStatus_, refusal_, path_);
        const XML_Error code = XML_GetErrorCode(parser_);
        if (code == XML_ERROR_NO_MEMORY) tableOutOfMemory(path_);
        // expat gives -1 when it has no position, which must not turn into a huge unsigned offset.
        faultByte_ = static_cast<std::uint64_t>(std::max<XML_Index>(0, XML_GetCurrentByteIndex(parser_)));
        problem_ = "The XML file is not well-formed: " + std::string(XML_ErrorString(code)) + " at line " +
                   std::to_string(XML_GetCurrentLineNumber(parser_)) + ".";
        // Without a named encoding expat reads UTF-8, so an invalid token is taken as a sign of
        // another code page, which the caller may then choose and parse again.
        if (code == XML_ERROR_INVALID_TOKEN && !declaredEncoding_ && !forced_) return Result::NotUtf8;
        return code == XML_ERROR_UNKNOWN_ENCODING ? Result::UnknownEncoding : Result::Malformed;
    }
    // A refusal stops the parser without an error when expat was done with
    // the piece already.
    if (!refusal_.empty()) {
        done_ = true;
        throwEngineError(refusalStatus_, refusal_, path_);
    }
    XML_ParsingStatus status;
    XML_GetParsingStatus(parser_, &status);
    // Suspended means that start stopped at the rows; the document is not to be resumed, so done_
    // is set as at a normal end.
    if (last || status.parsing == XML_SUSPENDED || status.parsing == XML_FINISHED) done_ = true;
    return Result::Parsed;
}

// Each piece is a document of its own: the rows' elements wrapped in the
// two that hold them in a data packet (the last piece closes them itself),
// built in expat's own buffer and handed over whole.
bool XmlTableParser::parseRows(std::string_view piece, bool last) {
    // The piece <ROW A="1"/> becomes <DATAPACKET><ROWDATA><ROW A="1"/></ROWDATA></DATAPACKET>, so
    // classify sees the same parents as in the whole document.
    constexpr std::string_view kOpen = "<DATAPACKET><ROWDATA>", kClose = "</ROWDATA></DATAPACKET>";
    if (rowParser_) {
        // One parser serves all the pieces, but a finished one must be reset before it takes
        // another document.
        if (!XML_ParserReset(rowParser_, "UTF-8")) return false;
        setHandlers(rowParser_);
    } else {
        rowParser_ = newParser("UTF-8");
    }
    XML_Parser parser = rowParser_;
    const std::size_t size = kOpen.size() + piece.size() + (last ? 0 : kClose.size());
    // expat takes lengths as int. A larger piece is left to the parse of the whole document.
    if (size > INT_MAX) return false;
    auto* buffer = static_cast<char*>(XML_GetBuffer(parser, static_cast<int>(size)));
    if (!buffer) tableOutOfMemory(path_);
    char* p = std::copy(kOpen.begin(), kOpen.end(), buffer);
    p = std::copy(piece.begin(), piece.end(), p);
    if (!last) std::copy(kClose.begin(), kClose.end(), p);
    // The document's parser was stopped inside ROWDATA and left its entries here; the wrapper's
    // DATAPACKET must be met as a root.
    stack_.clear();
    // While this is set, refuse and noteStray stop rowParser_ instead of the document's parser.
    inRowPiece_ = true;
    // A refusal stops the parser too: it is the document's parse's to make.
    const bool parsed = XML_ParseBuffer(parser, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    inRowPiece_ = false;
    // A piece stopped halfway leaves entries behind.
    stack_.clear();
    // On false, part of the piece may already be in `rows` and in the counters, and a refusal may
    // be set, so the caller must replace this parser, as XmlRowSource does.
    return parsed;
}

void XmlTableParser::finish(bool reportDamage, SalvageLog* salvage) {
    if (head.flavour == XmlFlavour::Unknown)
        throwEngineError(EngineStatus::NotATable, "The XML file is neither a data packet nor an ADO recordset.", path_);
    // A table without rows has not been indexed yet. This must come before the test below, since
    // two fields of one name are refused here.
    if (!fieldsIndexed_) indexFields();
    if (!refusal_.empty()) throwEngineError(refusalStatus_, refusal_, path_);
    // Comes last, so that a refusal of the whole table takes precedence over damage that salvage
    // can pass over.
    if (reportDamage) reportPassedOver(salvage);
}

}  // namespace engine
