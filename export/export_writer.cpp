#include "export/export_writer.h"

#include "common/message_quote.h"

namespace exports {

namespace {

constexpr std::uint64_t kProgressStep = 0x10000;

}  // namespace

class TableWalk {
public:
    static std::vector<std::string> run(engine::TTable& table, const std::string& name, ExportWriter& writer,
                                        const ExportProgress& progress) {
        ExportTable description{name, {}};
        for (int i = 0; i < table.FieldCount(); ++i)
            description.fields.push_back(table.Fields(i).Definition());
        writer.beginTable(description);
        ExportRecord record(table);
        for (table.First(); !table.Eof(); table.Next()) {
            ++record.number_;
            writer.writeRecord(record);
            if (progress && record.number_ % kProgressStep == 0) progress(record.number_);
        }
        writer.endTable();
        std::vector<std::string> notes;
        for (const auto& [where, count] : record.lost_)
            notes.push_back("field " + vel::quoteForMessage(description.fields[where.first].name) + ": " +
                            std::to_string(count) + (count == 1 ? " value" : " values") + " written as empty: " +
                            where.second + ".");
        return notes;
    }
};

std::vector<std::string> exportTable(engine::TTable& table, const std::string& name, ExportWriter& writer,
                                     const ExportProgress& progress) {
    return TableWalk::run(table, name, writer, progress);
}

bool isTextContentsKind(engine::TFieldType kind) {
    return kind == engine::ftMemo || kind == engine::ftFmtMemo || kind == engine::ftOraClob;
}

bool isBinaryContentsKind(engine::TFieldType kind) {
    return kind == engine::ftBytes || kind == engine::ftVarBytes ||
           (engine::isBlobKind(kind) && !isTextContentsKind(kind));
}

}  // namespace exports
