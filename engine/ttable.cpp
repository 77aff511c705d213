#include "engine/ttable.h"

#include <string>

#include "common/exception.h"
#include "common/message_quote.h"
#include "engine/engine_error.h"
#include "engine/engine_session.h"

namespace engine {

const Value& TField::GetValue() const {
    table_->checkCurrentRecord();
    table_->driver_->read(index_, value_);
    return value_;
}

bool TField::GetContents(std::string& out) const {
    bool asBytes = false;
    return readContents(out, nullptr, asBytes);
}

bool TField::GetTextOrBytes(std::string& out, bool& asBytes) const {
    return readContents(out, &TableDriver::readTextOrBytes, asBytes);
}

bool TField::readContents(std::string& out, TextOrBytesReader textOrBytes, bool& asBytes) const {
    table_->checkCurrentRecord();
    if (!hasContents(def_.type))
        throw vel::EDatabaseError(table_->name_ + ": Field " + vel::messageText(def_.name) + " of kind " +
                                  std::string(fieldTypeName(def_.type)) + " has no contents to read");
    out.clear();
    asBytes = false;
    TableDriver& driver = *table_->driver_;
    if (textOrBytes ? (driver.*textOrBytes)(index_, out, asBytes) : driver.readContents(index_, out)) return true;
    out.clear();
    return false;
}

void TTable::SetTableName(const std::string& name) {
    if (name == tableName_) return;
    checkClosed();
    tableName_ = name;
    file_.reset();
}

void TTable::SetTableFile(std::shared_ptr<const TableFile> file) {
    checkClosed();
    tableName_ = file->path();
    // The file was recognised with the options its tables open with.
    options_ = file->options();
    file_ = std::move(file);
}

void TTable::SetInnerTableName(const std::string& name) {
    if (name == innerTableName_) return;
    checkClosed();
    innerTableName_ = name;
}

void TTable::SetOpenOptions(OpenOptions options) {
    checkClosed();
    options_ = std::move(options);
    file_.reset();
}

void TTable::SetFormats(TableFormats formats) {
    checkClosed();
    formats_ = std::make_shared<const TableFormats>(std::move(formats));
    file_.reset();
}

const std::vector<std::string>& TTable::InnerTableNames() { return recognise().innerTables(); }

std::optional<TableKind> TTable::Kind() const { return file_ ? std::optional(file_->kind()) : std::nullopt; }

const TableFile& TTable::recognise() {
    if (!file_) file_ = TableFile::open(tableName_, formats_ ? *formats_ : tableFormats(), options_);
    return *file_;
}

void TTable::Open() {
    if (Active()) return;
    ensureEngineStarted();
    if (tableName_.empty()) throw vel::EDatabaseError(name_ + ": Missing TableName property");
    TableFile::OpenTable opened;
    std::vector<std::unique_ptr<TField>> fields;
    // Drivers that read a whole table when it opens (XML, Access) hold it in
    // memory; one larger than the memory there is must fail like any other
    // table that cannot be read.
    try {
        reportingMemoryShortage(tableName_, [&] {
            const TableFile& file = recognise();
            opened = file.openDriver(innerTableName_);
            opened.driver = selectedPart(std::move(opened.driver), file.options().selection, tableName_);
            const auto& defs = opened.driver->fields();
            fields.reserve(defs.size());
            for (std::size_t i = 0; i < defs.size(); ++i)
                fields.push_back(std::make_unique<TField>(*this, i, defs[i]));
        });
    } catch (...) {
        // The next attempt looks at the file afresh: it may have been mended.
        file_.reset();
        throw;
    }
    openInnerTable_ = std::move(opened.innerTable);
    driver_ = std::move(opened.driver);
    fields_ = std::move(fields);
    eof_ = !driver_->first();
}

void TTable::Close() {
    file_.reset();
    openInnerTable_.clear();
    fields_.clear();
    driver_.reset();
    walkDamage_ = {};
    walked_ = false;
    eof_ = true;
}

TField& TTable::Fields(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= fields_.size())
        throw vel::EDatabaseError(name_ + ": Field index out of range (" + std::to_string(index) + ")");
    return *fields_[static_cast<std::size_t>(index)];
}

void TTable::First() {
    checkActive("move to the first record");
    eof_ = !driver_->first();
}

void TTable::Next() {
    checkActive("move to the next record");
    if (!eof_) eof_ = !driver_->next();
}

std::vector<LeftOutField> TTable::LeftOutFields() const {
    return driver_ ? driver_->leftOutFields() : std::vector<LeftOutField>();
}

std::vector<std::string> TTable::UnnamedFields() const {
    return driver_ ? driver_->unnamedFields() : std::vector<std::string>();
}

std::vector<std::string> TTable::SalvageNotes() const { return SalvageFacts().lines(); }

SalvageLog TTable::SalvageFacts() const {
    if (!driver_) return {};
    // After a walk through cursors of its own, the table's cursor tells only
    // what the opening met: its move to the first record met again what
    // that walk met first.
    SalvageLog notes = walked_ ? driver_->openingNotes() : driver_->salvageNotes();
    notes.append(walkDamage_);
    return notes;
}

void TTable::NoteWalkDamage(const SalvageLog& notes) const {
    walked_ = true;
    walkDamage_.append(notes);
}

std::vector<std::string> TTable::TextNotes() const {
    return driver_ ? driver_->textNotes() : std::vector<std::string>();
}

std::vector<std::string> TTable::WalkNotes() const {
    return driver_ ? driver_->walkNotes() : std::vector<std::string>();
}

std::vector<std::string> TTable::Files() const { return driver_ ? driver_->files() : std::vector<std::string>(); }

std::optional<std::uint64_t> TTable::RecordCountHint() const {
    return driver_ ? driver_->recordCountHint() : std::nullopt;
}

std::optional<std::uint64_t> TTable::RecordCountEstimate() const {
    return driver_ ? driver_->recordCountEstimate() : std::nullopt;
}

TableFacts TTable::Facts() const { return driver_ ? driver_->facts() : TableFacts{}; }

std::uint64_t TTable::PartUnits() const { return driver_ ? driver_->partUnits() : 0; }

std::unique_ptr<TableDriver> TTable::PartCursor(std::uint64_t begin, std::uint64_t end) const {
    checkActive("walk part");
    return driver_->partCursor(begin, end);
}

void TTable::checkActive(const char* operation) const {
    if (!driver_) throw vel::EDatabaseError(name_ + ": Cannot " + operation + " of a closed dataset");
}

void TTable::checkClosed() const {
    if (Active()) throw vel::EDatabaseError(name_ + ": Cannot perform this operation on an open dataset");
}

void TTable::checkCurrentRecord() const {
    checkActive("read a field");
    if (eof_) throw vel::EDatabaseError(name_ + ": Cannot read a field past the last record");
}

}  // namespace engine
