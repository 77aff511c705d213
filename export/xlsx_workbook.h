// The spreadsheet export: one XLSX workbook per table, written by
// libxlsxwriter in its constant-memory mode (each row goes to the file as
// it is written), so a table of millions of records takes no more memory
// than one of a few. The header row holds the field names in bold and stays
// in view; numbers are numbers, dates, times and timestamps are dates with
// a format, booleans are booleans, text and memo text are text.
//
// What a sheet cannot hold as it stands is kept and counted in a note: a
// number with more digits than a spreadsheet's double keeps, or one that is
// not finite, is its text; a date before 1900, where spreadsheets' dates
// begin, is its ISO 8601 text; binary values are base64 text. A cell holds
// at most 32,767 characters: longer text is cut there, and a longer binary
// value is left empty. A sheet holds 1,048,576 rows: the records past them
// go on to a second sheet, with its own header row, and so on.
//
// The workbook is built in a temporary file beside the chosen one and
// replaces it only on commit(), as every output file of the program does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "export/export_cell.h"
#include "export/export_writer.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace exports {

class XlsxWorkbook final : public ExportWriter {
public:
    // The workbook replaces `fileName` where `rules` allow.
    // Failures: EFCreateError naming the file.
    XlsxWorkbook(const std::string& fileName, const vel::OutputRules& rules);
    ~XlsxWorkbook() override;
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // The records a sheet holds below its header row.
    static constexpr std::uint32_t kRecordsPerSheet = 1048576 - 1;

    void beginTable(const ExportTable& table) override;
    void convertRecord(ExportRecord& record, vel::ByteBuffer& out) const override;
    void takeRecords(std::string_view converted, std::uint64_t count) override;
    void endTable() override {}

    // Writes the workbook and puts it in place of the chosen file; the
    // sheets past the first, if any, named in `notes`.
    void commit(std::vector<std::string>& notes);

private:
    void addSheet();
    void check(int error, const char* what);

    std::string fileName_;
    vel::OutputFile file_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* time_ = nullptr;
    lxw_format* timestamp_ = nullptr;
    std::optional<CellReader> cells_;
    std::vector<std::string> header_;
    std::string sheetStem_;
    int sheets_ = 0;
    std::uint32_t row_ = 0;  // the next row of the sheet
    std::uint64_t records_ = 0;
};

}  // namespace exports
