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
//   Change log (a packet saved with edits not yet applied): RowState and
//   CHANGE_LOG say which rows are current (xml_change_log.h).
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
// The rows are read as the walk goes, a piece of the document at a time
// (xml_table_parser.h), so a table of any size takes a few megabytes; only
// the rows a change log publishes out of the document's order are kept
// until their turn. A document found malformed past its head fails the walk
// where it is found.
//
// Nothing that may hold values is passed over without a word: an attribute
// of a row that names no field (and has no namespace), and an element among the rows that is not a
// row (nor, in a recordset, a section of changes), are damage. Salvage
// leaves them out and says so. Nested datasets (elements inside a ROW) are
// another table's records and stay out of this one.
//
// Encodings: xml_document.h.
// A DTD is refused before anything in it is read, so no entity (internal or
// external) is ever expanded.
//
// Unverified: the deleted bit and delete triples (no real packet deletes a
// row); ADO update/insert/delete sections (the real recordset has none);
// fixedFMT values; UTF-16 files.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "common/binary_text.h"
#include "common/message_quote.h"
#include "common/utf8.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/drivers/drivers.h"
#include "engine/drivers/xml/xml_change_log.h"
#include "engine/drivers/xml/xml_document.h"
#include "engine/drivers/xml/xml_row_source.h"
#include "engine/drivers/xml/xml_table_parser.h"
#include "engine/drivers/xml/xml_value_text.h"
#include "engine/engine_error.h"
#include "engine/graphic_head.h"
#include "engine/mapped_file.h"

namespace engine {

namespace {

using namespace xml_text;

// What every cursor over one open XML table shares.
struct XmlPacket {
    std::shared_ptr<const MappedFile> mapping;
    std::string path;
    TextCodePageRequest textRequest;  // the user's (--encoding)
    bool salvage = false;             // the user's (--salvage)
    bool withDeleted = false;         // deleted rows are published too (--deleted)
    std::vector<std::string> textNotes;
    XmlTableHead head;
    std::vector<FieldDef> fields;
    TableFacts facts;
    bool hexBinary = false;  // binary values as hex digits (ADO), else base64
    // The code page the document is read in when expat cannot read it as
    // it stands; its text then reaches the parser as UTF-8.
    const CodePage* convertFrom = nullptr;
    // With a change log: the rows published, by their place in the
    // document, and those of them published after the walk has passed them.
    std::optional<std::vector<std::size_t>> published;
    std::vector<std::size_t> publishedLate;

    xml_document::Pieces pieces() const { return xml_document::Pieces(*mapping, convertFrom); }
    const char* parserEncoding() const { return convertFrom ? "UTF-8" : nullptr; }
};

// The values of one row as the cursor hands them out: its cells in field
// order, their texts in `texts`.
struct RowView {
    const XmlCell* begin = nullptr;
    const XmlCell* end = nullptr;
    const char* texts = nullptr;
};

// A row kept until the change log publishes it.
struct KeptRow {
    std::string texts;
    std::vector<XmlCell> cells;
    bool deleted = false;
};

// A walk over the table: the document parsed front to back as the rows are
// asked for.
class XmlPacketCursor final : public TableDriver {
public:
    explicit XmlPacketCursor(std::shared_ptr<const XmlPacket> packet) : packet_(std::move(packet)) {}

    const std::vector<FieldDef>& fields() const override { return packet_->fields; }
    std::vector<LeftOutField> leftOutFields() const override { return packet_->head.leftOut; }
    std::vector<std::string> textNotes() const override { return packet_->textNotes; }
    // The packet's opening steps around nothing: all is its walk's.
    SalvageLog salvageNotes() const override { return walkDamage_; }
    std::vector<std::string> files() const override { return {packet_->path}; }
    bool first() override;
    bool next() override { return packet_->published ? nextPublished() : nextInOrder(); }
    void read(std::size_t index, Value& out) override;
    bool readContents(std::size_t index, std::string& out) override;
    bool atDeletedRecord() const override { return rowDeleted_; }
    std::optional<std::uint64_t> recordCountHint() const override {
        if (!packet_->published) return std::nullopt;
        return packet_->published->size();
    }
    TableFacts facts() const override { return packet_->facts; }
    // Walked whole, by cursors of their own.
    std::unique_ptr<TableDriver> partCursor(std::uint64_t, std::uint64_t) const override {
        return std::make_unique<XmlPacketCursor>(packet_);
    }

private:
    // Moves to the document's next row; false past the last one, once the
    // whole document has been read and what it showed reported.
    bool nextDocumentRow();
    // The next row in the document that is not deleted.
    bool nextInOrder();
    // The next row the change log publishes.
    bool nextPublished();
    void showDocumentRow();
    void keepDocumentRow();

    [[noreturn]] void badValue(std::size_t index, std::string_view text, std::string_view what) const {
        throwEngineError(EngineStatus::DamagedData,
                         "The value " + vel::quoteForMessage(text) + " of field " +
                             vel::quoteForMessage(packet_->fields[index].name) + " is not " + std::string(what) + ".",
                         packet_->path);
    }

    [[noreturn]] void badContents(std::size_t index, std::string_view form) const {
        throwEngineError(EngineStatus::DamagedData,
                         "The value of field " + vel::quoteForMessage(packet_->fields[index].name) + " in record " +
                             std::to_string(published_) + " is not " + std::string(form) + ".",
                         packet_->path);
    }
    // The text of field `index` in the current row; nullopt when absent.
    std::optional<std::string_view> cellText(std::size_t index) const;

    std::shared_ptr<const XmlPacket> packet_;
    std::unique_ptr<XmlRowSource> source_;
    SalvageLog walkDamage_;
    XmlRows batch_;               // the rows at hand
    std::size_t batchFirst_ = 0;  // the document row of the first of them
    std::size_t batchNext_ = 0;   // the next of them
    std::size_t documentRow_ = 0;  // of the row last moved to
    std::uint64_t published_ = 0;  // records of this walk so far
    std::unordered_map<std::size_t, KeptRow> kept_;  // by document row
    RowView row_;
    bool rowDeleted_ = false;  // the row at hand is a deleted one
};

bool XmlPacketCursor::first() {
    source_.reset();
    walkDamage_ = {};
    source_ = std::make_unique<XmlRowSource>(packet_->path, *packet_->mapping, packet_->convertFrom,
                                             packet_->salvage ? &walkDamage_ : nullptr);
    batch_.clear();
    batchFirst_ = batchNext_ = 0;
    published_ = 0;
    kept_.clear();
    return next();
}

bool XmlPacketCursor::nextDocumentRow() {
    if (batchNext_ >= batch_.size()) {
        const std::size_t passed = batch_.size();
        if (!source_->next(batch_)) return false;
        batchFirst_ += passed;
        batchNext_ = 0;
    }
    documentRow_ = batchFirst_ + batchNext_++;
    return true;
}

void XmlPacketCursor::showDocumentRow() {
    const XmlRows& rows = batch_;
    const std::size_t row = documentRow_ - batchFirst_;
    row_ = {rows.cells.data() + rows.cellsBegin(row), rows.cells.data() + rows.rowEnds[row], rows.texts.data()};
    rowDeleted_ = (rows.states[row] & xml_change_log::kDeleted) != 0;
}

void XmlPacketCursor::keepDocumentRow() {
    const XmlRows& rows = batch_;
    const std::size_t row = documentRow_ - batchFirst_;
    KeptRow kept;
    kept.deleted = (rows.states[row] & xml_change_log::kDeleted) != 0;
    for (std::size_t c = rows.cellsBegin(row); c < rows.rowEnds[row]; ++c) {
        XmlCell cell = rows.cells[c];
        kept.texts.append(rows.texts, cell.offset, cell.size);
        cell.offset = kept.texts.size() - cell.size;
        kept.cells.push_back(cell);
    }
    kept_.emplace(documentRow_, std::move(kept));
}

bool XmlPacketCursor::nextInOrder() {
    while (nextDocumentRow()) {
        if ((batch_.states[documentRow_ - batchFirst_] & xml_change_log::kDeleted) && !packet_->withDeleted) continue;
        showDocumentRow();
        ++published_;
        return true;
    }
    return false;
}

bool XmlPacketCursor::nextPublished() {
    const std::vector<std::size_t>& published = *packet_->published;
    if (published_ >= published.size()) {
        // The rest of the document is read for what it may show.
        while (nextDocumentRow()) {
        }
        return false;
    }
    const std::size_t wanted = published[published_++];
    const auto keptAt = kept_.find(wanted);
    if (keptAt != kept_.end()) {
        row_ = {keptAt->second.cells.data(), keptAt->second.cells.data() + keptAt->second.cells.size(),
                keptAt->second.texts.data()};
        rowDeleted_ = keptAt->second.deleted;
        return true;
    }
    const std::vector<std::size_t>& late = packet_->publishedLate;
    while (nextDocumentRow()) {
        if (documentRow_ == wanted) {
            if (std::binary_search(late.begin(), late.end(), wanted)) keepDocumentRow();
            showDocumentRow();
            return true;
        }
        if (std::binary_search(late.begin(), late.end(), documentRow_)) keepDocumentRow();
    }
    // The document holds fewer rows than when it was opened.
    tableDamaged("rows (the file changed while it was read)", packet_->path);
}

std::optional<std::string_view> XmlPacketCursor::cellText(std::size_t index) const {
    const XmlCell* cell = std::lower_bound(row_.begin, row_.end, index,
                                           [](const XmlCell& c, std::size_t field) { return c.field < field; });
    if (cell == row_.end || cell->field != index) return std::nullopt;
    return std::string_view(row_.texts + cell->offset, cell->size);
}

bool XmlPacketCursor::readContents(std::size_t index, std::string& out) {
    const std::optional<std::string_view> text = cellText(index);
    if (!text || text->empty()) return false;
    const TFieldType kind = packet_->fields[index].type;
    if (isTextMemoKind(kind)) {
        out.assign(*text);
        return true;
    }
    // Writers may break long values into lines.
    std::string encoded(*text);
    std::erase_if(encoded, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    std::optional<std::string> bytes =
        packet_->hexBinary ? vel::bytesOfHexDigits(encoded) : vel::bytesOfBase64(encoded);
    if (!bytes) badContents(index, packet_->hexBinary ? "hexadecimal digits" : "base64");
    out = std::move(*bytes);
    if (kind == ftGraphic) dropGraphicHead(out);
    return true;
}

void XmlPacketCursor::read(std::size_t index, Value& out) {
    const std::optional<std::string_view> cell = cellText(index);
    if (!cell) return out.setNull();
    const std::string_view text = *cell;
    const TFieldType kind = packet_->fields[index].type;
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

// Parses the document's head (its fields, its change log) from `pieces`;
// what the parser made of it.
XmlTableParser::Result parseHead(XmlTableParser& parser, xml_document::Pieces pieces) {
    std::string_view piece;
    bool last = false;
    while (!parser.done() && pieces.next(piece, last)) {
        const XmlTableParser::Result result = parser.parse(piece, last);
        if (result != XmlTableParser::Result::Parsed) return result;
    }
    return XmlTableParser::Result::Parsed;
}

// Whether `bytes` are UTF-8 throughout; runs of ASCII are passed eight
// bytes at a time.
bool isUtf8Document(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = vel::firstUtf8Character(bytes.substr(i)).length;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Reads what the document says before its rows into `packet`, and settles
// the code page it is read in.
void readHead(XmlPacket& packet) {
    const MappedFile& file = *packet.mapping;
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    const std::string& path = packet.path;
    const bool marked = xml_document::startsWithByteOrderMark(bytes);
    if (marked)
        noteTextCodePageRequestNotFollowed(packet.textRequest, packet.textNotes,
                                           "the file starts with a byte-order mark, which says how its text is kept");
    const std::optional<std::string_view> declared = xml_document::declaredEncoding(bytes);
    const CodePage* labelled = declared ? CodePage::named(*declared) : nullptr;
    const bool followLabel = marked || packet.textRequest.kind == TextCodePageRequest::Kind::Label;
    std::optional<XmlTableParser> parser;
    if (followLabel) {
        // Bytes that are not UTF-8 in a document that declares no encoding
        // could lie anywhere: they are looked for before the rows are read.
        const bool notUtf8 = !marked && !declared && !isUtf8Document(bytes);
        file.release(0, file.size());
        if (!notUtf8) {
            parser.emplace(path, nullptr, XmlTableParser::Rows::Stop);
            const XmlTableParser::Result result = parseHead(*parser, packet.pieces());
            const bool convertFirst = result == XmlTableParser::Result::NotUtf8 ||
                                      (result == XmlTableParser::Result::UnknownEncoding && labelled);
            if (result != XmlTableParser::Result::Parsed && !convertFirst)
                throwEngineError(EngineStatus::DamagedData, parser->problem(), path);
            if (convertFirst) parser.reset();
            else xml_document::describeXmlEncoding(packet.facts, bytes);
        }
    }
    if (!parser) {
        // A declared code page expat cannot read, the code page asked for, or
        // one for text the file says nothing about: the document is read in
        // it whatever it declares.
        CodePageSource source = CodePageSource::Label;
        const CodePage& text = followLabel && labelled
                                   ? *labelled
                                   : xml_document::chooseDocumentCodePage(packet.textRequest, packet.textNotes, bytes,
                                                                          labelled, path, source);
        file.release(0, file.size());
        describeCodePage(packet.facts, text, source);
        packet.convertFrom = &text;
        parser.emplace(path, "UTF-8", XmlTableParser::Rows::Stop);
        if (parseHead(*parser, packet.pieces()) != XmlTableParser::Result::Parsed)
            throwEngineError(EngineStatus::DamagedData, parser->problem(), path);
    }
    parser->finish(false, nullptr);
    packet.head = std::move(parser->head);
}

// A packet with a change log: which rows it publishes, from every row's
// state, read in a walk of its own.
void planPublishedRows(XmlPacket& packet) {
    XmlTableParser parser(packet.path, packet.parserEncoding(), XmlTableParser::Rows::States);
    // With salvage, the rows before a fault, which the walk meets and tells
    // of in turn.
    if (parseHead(parser, packet.pieces()) != XmlTableParser::Result::Parsed && !packet.salvage)
        throwEngineError(EngineStatus::DamagedData, parser.problem(), packet.path);
    parser.finish(false, nullptr);
    packet.published = xml_change_log::currentRows(parser.rows.states, packet.head.changeLog, packet.withDeleted);
    packet.publishedLate = xml_change_log::rowsPublishedLate(*packet.published);
}

}  // namespace

// A client dataset saved in its binary form (.cds) starts 96 19 E0 BD.
bool isBinaryDataPacket(Bytes head) {
    return head.size() >= 4 && head[0] == 0x96 && head[1] == 0x19 && head[2] == 0xE0 && head[3] == 0xBD;
}

bool isXmlDataPacket(Bytes head) { return xml_document::looksLikeXmlTable(head) || isBinaryDataPacket(head); }

std::unique_ptr<TableDriver> makeXmlDataPacketDriver(std::shared_ptr<const MappedFile> file, const OpenOptions& options) {
    if (isBinaryDataPacket(file->bytes()))
        throwEngineError(EngineStatus::Unsupported,
                         "The file is a client dataset saved in binary form, which this program does not read; "
                         "saved as XML (an XML data packet), it can be published.",
                         file->path());
    auto packet = std::make_shared<XmlPacket>();
    packet->path = file->path();
    packet->textRequest = options.textCodePage;
    packet->salvage = options.salvage;
    packet->withDeleted = options.deleted != DeletedRecords::Left;
    packet->mapping = std::move(file);
    packet->mapping->readChecked([&] {
        readHead(*packet);
        if (!packet->head.changeLog.empty()) planPublishedRows(*packet);
        return true;
    });
    const XmlFlavour flavour = packet->head.flavour;
    packet->hexBinary = flavour == XmlFlavour::AdoRecordset;
    packet->facts.format = flavour == XmlFlavour::AdoRecordset ? "ADO recordset (XML)" : "XML data packet";
    for (const XmlField& f : packet->head.fields)
        packet->fields.push_back({f.name, f.kind, f.typeCode, f.width, f.decimals});
    return std::make_unique<XmlPacketCursor>(std::move(packet));
}

}  // namespace engine
