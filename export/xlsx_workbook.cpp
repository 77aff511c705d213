/*
 * Turns a table's records into an XLSX workbook in two stages that share a private byte layout.
 * convertRecord reads each cell, settles how a spreadsheet can hold it and appends a Slot byte
 * with its payload to a buffer; takeRecords walks those bytes in the same order and makes the
 * library calls, starting a further sheet when one is full. The constructor opens the workbook and
 * its formats, and beginTable must come next, since both stages use the cell reader it sets up.
 * commit closes the workbook and puts it in place.
 */
#include "export/xlsx_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/binary_text.h"
#include "common/file_errors.h"
#include "export/value_text.h"

namespace exports {

namespace {

// The most characters a cell holds, and a sheet's name.
constexpr std::size_t kCellCharacters = 32767;
constexpr std::size_t kSheetNameCharacters = 31;
constexpr double kSecondsPerDay = 86400;

// A converted cell: its kind, then what it holds.
enum class Slot : char {
    Blank,
    Number,    // a double
    Boolean,   // one byte
    Text,      // its length (8 bytes), then its UTF-8
    DateTime,  // an lxw_datetime: a date, or a date and time
    Time,      // a double: the fraction of the day
};

// Appends the raw bytes of a value, which take must read back as the same type, since the bytes do
// not tell their size. Texts of any length may lie before it, so the position can be unaligned and
// memcpy is used instead of a cast.
template <typename T>
char* put(char* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

template <typename T>
T take(const char*& at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// The bytes of the first `characters` UTF-8 characters of `text`.
std::size_t bytesOfCharacters(std::string_view text, std::size_t characters) {
    // n counts the characters begun, and the loop stops on the first byte of the one too many, so
    // no character is split. With "éa" and 1 character, the é takes bytes 0 and 1 and the a at 2
    // stops it: the result is 2.
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size(); ++i) {
        // A continuation byte belongs to the character before it.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == characters) break;
    }
    return i;
}

// "2024-02-29", "13:05:00.250" and "2024-02-29T13:05:00" as the cells write
// them: the date part, when it is one every spreadsheet reads alike (from
// 1900-03-01 to 9999: before March 1900 the serial numbers of one count a
// 29 February 1900 that the others do not), and the time of day.
bool readIsoDate(std::string_view iso, lxw_datetime& when) {
    if (iso.size() < 10 || iso[4] != '-' || iso[0] < '0' || iso[0] > '9') return false;
    std::from_chars(iso.data(), iso.data() + 4, when.year);
    std::from_chars(iso.data() + 5, iso.data() + 7, when.month);
    std::from_chars(iso.data() + 8, iso.data() + 10, when.day);
    return when.year > 1900 || (when.year == 1900 && when.month >= 3);
}

// The text must hold a colon, followed by two digits of minutes and one separator. "13:05:00.250"
// gives 13 * 3600 + 5 * 60 + 0.25 = 47100.25.
double secondsOfIsoTime(std::string_view iso) {
    int hours = 0, minutes = 0;
    double seconds = 0;
    const std::size_t colon = iso.find(':');
    std::from_chars(iso.data(), iso.data() + colon, hours);
    std::from_chars(iso.data() + colon + 1, iso.data() + colon + 3, minutes);
    std::from_chars(iso.data() + colon + 4, iso.data() + iso.size(), seconds);
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

// A sheet's name of `name`: none of the characters sheet names refuse,
// cut so that " (N)" still fits after it.
std::string sheetStemOf(const std::string& name) {
    std::string stem;
    for (const char c : name) stem += std::strchr("[]:*?/\\", c) ? '_' : c;
    while (!stem.empty() && stem.front() == '\'') stem.erase(0, 1);
    // This leaves 23 characters for the stem and 8 for the suffix, enough up to " (99999)".
    // Apostrophes at the end are removed only after the cut, since the cut can bring one to the
    // end.
    stem.resize(bytesOfCharacters(stem, kSheetNameCharacters - 8));
    while (!stem.empty() && stem.back() == '\'') stem.pop_back();
    return stem.empty() ? "Sheet" : stem;
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(const std::string& fileName, const vel::OutputRules& rules)
    : fileName_(fileName), file_(fileName, vel::systemFileOps(), &rules) {
    const std::string path = file_.temporaryPath();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(path.c_str(), &options);
    if (!book_) throw vel::EFCreateError(fileName_, "The spreadsheet library could not start the workbook.");
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "yyyy-mm-dd");
    time_ = workbook_add_format(book_);
    format_set_num_format(time_, "hh:mm:ss");
    timestamp_ = workbook_add_format(book_);
    format_set_num_format(timestamp_, "yyyy-mm-dd hh:mm:ss");
}

XlsxWorkbook::~XlsxWorkbook() {
    // A workbook that was never committed is dropped unwritten; the output
    // file removes its temporary file.
    if (book_) lxw_workbook_free(book_);
}

// The error is an int because the header forward-declares the library's structs and does not have
// its enum. `what` completes "could not ...", so it must be a bare verb phrase.
void XlsxWorkbook::check(int error, const char* what) {
    if (error == LXW_NO_ERROR) return;
    throw vel::EFCreateError(fileName_, std::string("The spreadsheet library could not ") + what + ": " +
                                          lxw_strerror(static_cast<lxw_error>(error)));
}

void XlsxWorkbook::addSheet() {
    ++sheets_;
    const std::string name = sheets_ == 1 ? sheetStem_ : sheetStem_ + " (" + std::to_string(sheets_) + ")";
    sheet_ = workbook_add_worksheet(book_, name.c_str());
    if (!sheet_) throw vel::EFCreateError(fileName_, "The spreadsheet library could not add the sheet " + name + ".");
    // In constant-memory mode a row cannot be written once a later one has begun, so the header
    // goes in before any record.
    for (std::size_t i = 0; i < header_.size(); ++i)
        check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(i), header_[i].c_str(), bold_),
              "write the header row");
    worksheet_freeze_panes(sheet_, 1, 0);
    row_ = 1;
}

void XlsxWorkbook::beginTable(const ExportTable& table) {
    cells_.emplace(table);
    sheetStem_ = sheetStemOf(table.name);
    header_.clear();
    for (const engine::FieldDef& field : table.fields) {
        const std::size_t cut = bytesOfCharacters(field.name, kCellCharacters);
        header_.push_back(field.name.substr(0, cut));
    }
    if (header_.size() > LXW_COL_MAX)
        throw vel::EFCreateError(fileName_, "The table has " + std::to_string(header_.size()) +
                                              " fields, more than the 16,384 columns a sheet holds.");
    addSheet();
}

void XlsxWorkbook::convertRecord(ExportRecord& record, vel::ByteBuffer& out) const {
    // The most a cell takes besides its text: the slot byte, then a length or a value. Both are
    // counted, and the spare datetime space also holds the digits of an integer kept as text, at
    // most 20 characters, which the size of `text` taken below does not include.
    constexpr std::size_t kHead = 1 + sizeof(std::uint64_t) + sizeof(lxw_datetime);
    for (std::size_t i = 0; i < cells_->size(); ++i) {
        const Cell cell = cells_->read(record, i);
        const engine::TFieldType kind = cells_->kind(i);
        std::string_view text = cell.text;
        // Text of a single-byte code page is made UTF-8 here.
        if (cell.type == Cell::Type::Text && cell.forms) {
            std::string& utf8 = record.binaryText();
            // mostBytes gives the upper bound to write into; write returns the end of what it
            // wrote, and the second resize trims the buffer to that.
            utf8.resize(cell.forms->plain.mostBytes(text.size()));
            bool quoted = false;
            utf8.resize(static_cast<std::size_t>(cell.forms->plain.write(utf8.data(), text, quoted) - utf8.data()));
            text = utf8;
        }
        // Only text without `forms` comes here, so clearing the shared buffer cannot destroy text
        // converted into it above. An "a", a NUL and a "b" become "a_x0000_b".
        if (cell.type == Cell::Type::Text && !cell.forms && text.find('\0') != std::string_view::npos) {
            // The library takes C strings, and XML holds no NUL: it stands
            // as the escape spreadsheets read as one.
            std::string& escaped = record.binaryText();
            escaped.clear();
            for (const char c : text) c ? escaped += c : escaped += "_x0000_";
            text = escaped;
        }
        if (cell.type == Cell::Type::Bytes) {
            std::string& base64 = record.binaryText();
            base64.clear();
            vel::appendBase64(base64, text);
            text = base64;
        }
        char* const start = out.room(kHead + text.size());
        char* p = start + 1;
        // Text is the fallback: a case that cannot produce a typed value leaves the slot alone and
        // at most replaces `text`.
        Slot slot = Slot::Text;
        switch (cell.type) {
        case Cell::Type::Null: slot = Slot::Blank; break;
        case Cell::Type::Boolean:
            slot = Slot::Boolean;
            *p++ = cell.integer ? 1 : 0;
            break;
        case Cell::Type::Integer:
            // A double cannot hold 9007199254740993, for one: it would turn into 9007199254740992.
            // Such an integer goes out as its digits.
            if (integerExactAsDouble(cell.integer)) {
                slot = Slot::Number;
                p = put(p, static_cast<double>(cell.integer));
            } else {
                record.note(i, "kept as text: the numbers have more digits than a spreadsheet's numbers keep");
                char* const digits = record.shortText();
                text = {digits, static_cast<std::size_t>(
                                    std::to_chars(digits, digits + ExportRecord::kShortTextBytes, cell.integer).ptr - digits)};
            }
            break;
        case Cell::Type::Real:
            if (std::isfinite(cell.real)) {
                slot = Slot::Number;
                p = put(p, cell.real);
            } else {
                record.note(i, "kept as text: NaN and infinities are no spreadsheet numbers");
                text = {record.shortText(), static_cast<std::size_t>(writeReal(record.shortText(), cell.real) -
                                                                     record.shortText())};
            }
            break;
        case Cell::Type::Decimal:
            if (cell.exactAsDouble) {
                slot = Slot::Number;
                double number = 0;
                std::from_chars(text.data(), text.data() + text.size(), number);
                p = put(p, number);
            } else {
                record.note(i, "kept as text: the numbers have more digits than a spreadsheet's numbers keep");
            }
            break;
        case Cell::Type::Text:
            if (kind == engine::ftTime) {
                slot = Slot::Time;
                // Spreadsheets count time in days, so 18:00:00 is 64800 / 86400 = 0.75.
                p = put(p, secondsOfIsoTime(text) / kSecondsPerDay);
            } else if (kind == engine::ftDate || kind == engine::ftDateTime || kind == engine::ftTimeStamp) {
                lxw_datetime when{};
                if (readIsoDate(text, when)) {
                    // A date alone is 10 characters; the time starts after the separator that
                    // follows it. For 13:05:00.25 the seconds are 47100.25, which split into 13
                    // hours, 785 % 60 = 5 minutes and 0.25 seconds, so the fraction stays in sec.
                    if (text.size() > 11) {
                        const double seconds = secondsOfIsoTime(text.substr(11));
                        when.hour = static_cast<int>(seconds / 3600);
                        when.min = static_cast<int>(seconds / 60) % 60;
                        when.sec = seconds - when.hour * 3600.0 - when.min * 60.0;
                    }
                    slot = Slot::DateTime;
                    p = put(p, when);
                } else {
                    record.note(i, "kept as ISO 8601 text: spreadsheets read dates alike from 1 March 1900 to 9999 only");
                }
            }
            break;
        case Cell::Type::Bytes: break;
        }
        if (slot == Slot::Text) {
            // The limit counts characters, while the length stored counts bytes. Base64 cut short
            // would decode to only part of the value, so it is dropped whole, while text that is
            // cut can still be read.
            const std::size_t cut = bytesOfCharacters(text, kCellCharacters);
            if (cut < text.size()) {
                if (cell.type == Cell::Type::Bytes) {
                    record.note(i, "left empty: its base64 is longer than the 32,767 characters a spreadsheet cell holds");
                    slot = Slot::Blank;
                } else {
                    record.note(i, "cut to the 32,767 characters a spreadsheet cell holds");
                    text = text.substr(0, cut);
                }
            }
            if (slot == Slot::Text) {
                p = put(p, std::uint64_t{text.size()});
                p = vel::putBytes(p, text);
            }
        }
        *start = static_cast<char>(slot);
        out.commit(p);
    }
}

// `converted` must hold exactly `count` records as convertRecord laid them out for the same table:
// nothing in the bytes marks where a record ends, so the column count alone tells it.
void XlsxWorkbook::takeRecords(std::string_view converted, std::uint64_t count) {
    const char* at = converted.data();
    std::string text;
    for (std::uint64_t record = 0; record < count; ++record) {
        // Row 0 is the header, so records fill rows 1 to 1,048,575. A table of exactly that many
        // stays on one sheet, as the next sheet is started only when another record arrives.
        if (row_ > kRecordsPerSheet) addSheet();
        for (std::size_t column = 0; column < cells_->size(); ++column) {
            const auto slot = static_cast<Slot>(*at++);
            const auto col = static_cast<lxw_col_t>(column);
            lxw_error error = LXW_NO_ERROR;
            switch (slot) {
            case Slot::Blank: break;
            case Slot::Number: error = worksheet_write_number(sheet_, row_, col, take<double>(at), nullptr); break;
            case Slot::Boolean: error = worksheet_write_boolean(sheet_, row_, col, *at++, nullptr); break;
            case Slot::Time: error = worksheet_write_number(sheet_, row_, col, take<double>(at), time_); break;
            case Slot::DateTime: {
                lxw_datetime when = take<lxw_datetime>(at);
                // Dates and timestamps share one slot, so the field's kind picks the format.
                const bool dateOnly = cells_->kind(column) == engine::ftDate;
                error = worksheet_write_datetime(sheet_, row_, col, &when, dateOnly ? date_ : timestamp_);
                break;
            }
            case Slot::Text: {
                const auto length = take<std::uint64_t>(at);
                // The library reads a C string.
                text.assign(at, length);
                at += length;
                error = worksheet_write_string(sheet_, row_, col, text.c_str(), nullptr);
                break;
            }
            }
            check(error, "write a cell");
        }
        ++row_;
        ++records_;
    }
}

void XlsxWorkbook::commit(std::vector<std::string>& notes) {
    if (sheets_ > 1)
        notes.push_back("the records go on past the " + std::to_string(kRecordsPerSheet) +
                        " a sheet holds below its header: " + std::to_string(records_) + " records on " +
                        std::to_string(sheets_) + " sheets, \"" + sheetStem_ + "\" to \"" + sheetStem_ + " (" +
                        std::to_string(sheets_) + ")\".");
    // workbook_close frees the workbook even when it fails, so the member is cleared first;
    // otherwise the destructor would free it again after check throws. file_.commit comes last, so
    // that a failed write never replaces the chosen file.
    lxw_workbook* book = book_;
    book_ = nullptr;
    check(workbook_close(book), "write the workbook");
    file_.commit();
}

}  // namespace exports
