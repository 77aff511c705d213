#include "export/export_writer.h"

#include <memory>

#include "common/message_quote.h"

namespace exports {

namespace {

// Records converted by one part of the walk, and what its cells noted.
struct ConvertedPart {
    vel::ByteBuffer bytes;
    ExportRecord record;
};

}  // namespace

const engine::Value& ExportRecord::value(std::size_t field) {
    cursor_->read(field, value_);
    return value_;
}

bool ExportRecord::contents(std::size_t field, std::string& out, bool& asBytes) {
    out.clear();
    asBytes = false;
    if (cursor_->readTextOrBytes(field, out, asBytes)) return true;
    out.clear();
    return false;
}

class TableWalk {
public:
    TableWalk(engine::TTable& table, ExportWriter& writer, const ExportProgress& progress)
        : table_(table), writer_(writer), progress_(progress) {}

    std::vector<std::string> run(const std::string& name, const ExportPlan& plan) {
        ExportTable description{name, {}, table_.Facts().codePage, {}};
        for (int i = 0; i < table_.FieldCount(); ++i) description.fields.push_back(table_.Fields(i).Definition());
        const std::unique_ptr<engine::TableDriver> whole = table_.Cursor();
        if (plan.fromStoredBytes) description.stored = whole->storedFields();
        writer_.beginTable(description);
        // A conversion that needs the record's number walks in order, counting.
        const bool numbered = !writer_.convertsInParts();
        engine::PartsPlan parts = plan.parts;
        if (numbered) parts.threads = 1;
        const ExportWriter& converter = writer_;
        std::uint64_t number = 0;
        engine::walkTable<ConvertedPart>(
            table_, *whole, parts,
            [&converter, numbered, &number](engine::TableDriver& cursor, ConvertedPart& part) {
                part.record.cursor_ = &cursor;
                if (numbered) part.record.number_ = ++number;
                converter.convertRecord(part.record, part.bytes);
                return part.bytes.size();
            },
            [this](ConvertedPart& part, std::uint64_t records) {
                writer_.takeRecords(part.bytes.view(), records);
                part.bytes.clear();
                for (const auto& [where, count] : part.record.notes()) notes_[where] += count;
                part.record.notes().clear();
            },
            progress_);
        writer_.endTable();
        std::vector<std::string> messages;
        for (const auto& [where, count] : notes_)
            messages.push_back("field " + vel::quoteForMessage(description.fields[where.first].name) + ": " +
                               std::to_string(count) + (count == 1 ? " value " : " values ") + where.second + ".");
        return messages;
    }

private:
    engine::TTable& table_;
    ExportWriter& writer_;
    const ExportProgress& progress_;
    ValueNotes notes_;
};

std::vector<std::string> exportTable(engine::TTable& table, const std::string& name, ExportWriter& writer,
                                     const ExportProgress& progress, const ExportPlan& plan) {
    return TableWalk(table, writer, progress).run(name, plan);
}

bool isTextContentsKind(engine::TFieldType kind) { return engine::isTextMemoKind(kind); }

bool isBinaryContentsKind(engine::TFieldType kind) { return engine::hasContents(kind) && !engine::isTextMemoKind(kind); }

bool isDecimalTextField(const engine::FieldDef& field) {
    return field.type == engine::ftFloat && (field.typeCode == "N" || field.typeCode == "F");
}

}  // namespace exports
