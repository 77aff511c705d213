// libxlsxwriter, loaded when a run first writes a workbook
// (common/lazy_library.h): it and the zip libraries it brings take more
// work to load than the rest of the tool, and most runs write none.
#include <xlsxwriter.h>

#include "common/lazy_library.h"

namespace {
// Named arrays rather than string literals, because they are passed as template arguments, which a
// literal cannot be.
constexpr char kLibrary[] = "libxlsxwriter.so.4", kPackage[] = "libxlsxwriter4";
// `Ours` is the wrapper's own address, which supplies the signature to call through, so a wrapper
// naming itself here does not call itself. The name is a plain string that the compiler cannot
// check: it must repeat the function's name exactly, or a wrong symbol would be asked for at run
// time.
template <auto Ours> auto theirs(const char* name) { return vel::lazyFunction<Ours, kLibrary, kPackage>(name); }
}  // namespace

extern "C" {

// The definitions from here on bear the library's own names, so callers include xlsxwriter.h and
// call as usual. This is the first one the workbook export calls, in its constructor. A library
// function newly used by the exports needs a wrapper here too, or the program would depend on the
// library at link time.
lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options) {
    return theirs<&workbook_new_opt>("workbook_new_opt")(filename, options);
}
lxw_format* workbook_add_format(lxw_workbook* workbook) {
    return theirs<&workbook_add_format>("workbook_add_format")(workbook);
}
lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    return theirs<&workbook_add_worksheet>("workbook_add_worksheet")(workbook, sheetname);
}
// Frees the workbook as well as writing it, so lxw_workbook_free is only for one that was not
// closed.
lxw_error workbook_close(lxw_workbook* workbook) { return theirs<&workbook_close>("workbook_close")(workbook); }
void lxw_workbook_free(lxw_workbook* workbook) { theirs<&lxw_workbook_free>("lxw_workbook_free")(workbook); }
char* lxw_strerror(lxw_error error_num) { return theirs<&lxw_strerror>("lxw_strerror")(error_num); }
void format_set_bold(lxw_format* format) { theirs<&format_set_bold>("format_set_bold")(format); }
void format_set_num_format(lxw_format* format, const char* num_format) {
    theirs<&format_set_num_format>("format_set_num_format")(format, num_format);
}
void worksheet_freeze_panes(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col) {
    theirs<&worksheet_freeze_panes>("worksheet_freeze_panes")(worksheet, row, col);
}
lxw_error worksheet_write_boolean(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, int value,
                                  lxw_format* format) {
    return theirs<&worksheet_write_boolean>("worksheet_write_boolean")(worksheet, row, col, value, format);
}
lxw_error worksheet_write_number(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format* format) {
    return theirs<&worksheet_write_number>("worksheet_write_number")(worksheet, row, col, number, format);
}
lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format) {
    return theirs<&worksheet_write_string>("worksheet_write_string")(worksheet, row, col, string, format);
}
lxw_error worksheet_write_datetime(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, lxw_datetime* datetime,
                                   lxw_format* format) {
    return theirs<&worksheet_write_datetime>("worksheet_write_datetime")(worksheet, row, col, datetime, format);
}

}  // extern "C"
