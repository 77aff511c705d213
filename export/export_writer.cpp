#include "export/export_writer.h"

#include <memory>

#include "common/message_quote.h"

namespace exports {

namespace {

constexpr std::uint64_t kProgressStep = 0x10000;
// Converted records handed on together in a walk in order.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// The records of one part of a walk in parts, converted.
struct ConvertedPart {
    vel::ByteBuffer bytes;
    std::uint64_t records = 0;
    ValueNotes notes;
};

void addNotes(ValueNotes& to, const ValueNotes& from) {
    for (const auto& [where, count] : from) to[where] += count;
}

}  // namespace

const engine::Value& ExportRecord::value(std::size_t field) {
    if (!cursor_) return table_->Fields(static_cast<int>(field)).GetValue();
    cursor_->read(field, value_);
    return value_;
}

bool ExportRecord::contents(std::size_t field, std::string& out, bool& asBytes) {
    out.clear();
    asBytes = false;
    if (!cursor_) return table_->Fields(static_cast<int>(field)).GetTextOrBytes(out, asBytes);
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
        // Drivers that walk in parts walk in order through a cursor too, so
        // that the stored bytes serve either walk.
        std::unique_ptr<engine::TableDriver> whole;
        if (plan.fromStoredBytes && table_.PartUnits() > 0) {
            whole = table_.PartCursor(0, table_.PartUnits());
            description.stored = whole->storedFields();
        }
        writer_.beginTable(description);
        if (!(whole && writer_.convertsInParts() && walkInParts(plan.parts))) {
            if (whole) {
                ExportRecord record(*whole);
                walkInOrder(record, [&] { return whole->first(); }, [&] { return whole->next(); });
            } else {
                ExportRecord record(table_);
                walkInOrder(
                    record,
                    [&] {
                        table_.First();
                        return !table_.Eof();
                    },
                    [&] {
                        table_.Next();
                        return !table_.Eof();
                    });
            }
        }
        writer_.endTable();
        std::vector<std::string> messages;
        for (const auto& [where, count] : notes_)
            messages.push_back("field " + vel::quoteForMessage(description.fields[where.first].name) + ": " +
                               std::to_string(count) + (count == 1 ? " value " : " values ") + where.second + ".");
        return messages;
    }

private:
    bool walkInParts(const engine::PartsPlan& plan) {
        const ExportWriter& converter = writer_;
        return engine::walkInParts<ConvertedPart>(
            table_, plan,
            [&converter](engine::TableDriver& cursor, ConvertedPart& part) {
                part.bytes.clear();
                part.records = 0;
                ExportRecord record(cursor);
                for (bool more = cursor.first(); more; more = cursor.next()) {
                    converter.convertRecord(record, part.bytes);
                    ++part.records;
                }
                part.notes = std::move(record.notes());
            },
            [this](ConvertedPart& part) {
                writer_.takeRecords(part.bytes.view(), part.records);
                addNotes(notes_, part.notes);
                const std::uint64_t before = done_;
                done_ += part.records;
                if (progress_ && done_ / kProgressStep > before / kProgressStep) progress_(done_);
            });
    }

    template <typename First, typename Next>
    void walkInOrder(ExportRecord& record, First&& first, Next&& next) {
        vel::ByteBuffer converted;
        std::uint64_t pending = 0;
        for (bool more = first(); more; more = next()) {
            ++record.number_;
            writer_.convertRecord(record, converted);
            ++pending;
            if (converted.size() >= kPieceBytes) {
                writer_.takeRecords(converted.view(), pending);
                converted.clear();
                pending = 0;
            }
            if (progress_ && record.number_ % kProgressStep == 0) progress_(record.number_);
        }
        writer_.takeRecords(converted.view(), pending);
        addNotes(notes_, record.notes());
    }

    engine::TTable& table_;
    ExportWriter& writer_;
    const ExportProgress& progress_;
    ValueNotes notes_;
    std::uint64_t done_ = 0;
};

std::vector<std::string> exportTable(engine::TTable& table, const std::string& name, ExportWriter& writer,
                                     const ExportProgress& progress, const ExportPlan& plan) {
    return TableWalk(table, writer, progress).run(name, plan);
}

bool isTextContentsKind(engine::TFieldType kind) { return engine::isTextMemoKind(kind); }

bool isBinaryContentsKind(engine::TFieldType kind) { return engine::hasContents(kind) && !engine::isTextMemoKind(kind); }

}  // namespace exports
