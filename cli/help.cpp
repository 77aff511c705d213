#include "cli/help.h"

#include "cli/diagnostics.h"

namespace cli {

namespace {

constexpr const char* kHelp =
    "Usage: veltrano-publish [OPTION]... TABLE PAGE\n"
    "  or:  veltrano-publish [OPTION]... -d DIR TABLE|FOLDER...\n"
    "  or:  veltrano-publish [OPTION]... --to=CONNECTION TABLE|FOLDER...\n"
    "  or:  veltrano-publish --list [OPTION]... TABLE|FOLDER...\n"
    "Publish a database table as an HTML page: Paradox (.db), dBASE and FoxPro\n"
    "(.dbf), text tables (.txt with their .sch schema), XML data packets and ADO\n"
    "recordsets (.xml), Access databases (.mdb, .accdb).\n"
    "\n"
    "With PAGE '-', the page goes to standard output.\n"
    "\n"
    "      --format=FORMAT  what to write for each table: html (the page, the\n"
    "                         default), csv (RFC 4180, UTF-8, a header row),\n"
    "                         jsonl (one JSON object per record), sqlite (a\n"
    "                         database; with -d one database DIR/tables.sqlite\n"
    "                         holding every table, and veltrano_fields describing\n"
    "                         their fields) or postgres (a script for psql -f:\n"
    "                         CREATE TABLE, then COPY; with -d one script\n"
    "                         DIR/tables.sql) or xlsx (a workbook: numbers,\n"
    "                         dates and booleans typed, the header row frozen,\n"
    "                         past 1,048,575 records a further sheet); PAGE is\n"
    "                         then the file to write\n"
    "      --delimiter=C    with csv: cells separated by C (one character, such as\n"
    "                         ';' or '|'; tab or \\t for a tab) instead of ','\n"
    "      --no-header      with csv: no header row of field names\n"
    "      --null=TEXT      with csv: null cells hold TEXT (\\N, NULL) instead of\n"
    "                         nothing, so that they differ from empty text\n"
    "      --to=CONNECTION  load every table into PostgreSQL: CONNECTION is\n"
    "                         libpq's (postgresql://USER@HOST/DB or key=value),\n"
    "                         the PG* variables fill in the rest and the password\n"
    "                         comes from ~/.pgpass or PGPASSWORD, never from the\n"
    "                         command line; one transaction per table\n"
    "      --replace        with --to: replace a table already there (without,\n"
    "                         such a table is refused and left as it is)\n"
    "      --blobs=DIR      with csv or jsonl: binary values as files in DIR\n"
    "                         (DIR/TABLE/FIELD/RECORD.bin), the cell holding the\n"
    "                         file's path; otherwise they are written as base64;\n"
    "                         with --style=interactive the page links to them\n"
    "                         and shows the pictures among them\n"
    "      --style=STYLE    how a page looks: plain (the default) or interactive\n"
    "                         (one file that needs no network: a header that\n"
    "                         stays in view, sorting on a click or Enter, a\n"
    "                         search over every column, fast at a million rows;\n"
    "                         with --index the index in the same style)\n"
    "  -d, --directory=DIR  write each table to a page of its own in DIR, created\n"
    "                         when missing: NAME.html, or NAME_TABLE.html for each\n"
    "                         table of an Access database; pages of one run never\n"
    "                         replace each other (the later one gets NAME-2.html);\n"
    "                         a FOLDER is walked, its sub-folders mirrored in DIR,\n"
    "                         the files that belong to tables (memo, index, schema,\n"
    "                         lock files) skipped\n"
    "  -j, --jobs=N         publish N tables at once (default: one per processor)\n"
    "      --table=NAME     the table to publish from an Access database (needed\n"
    "                         when it holds several, unless -d publishes them all)\n"
    "      --salvage        publish the intact records of a damaged table and say\n"
    "                         on stderr what was skipped and why\n"
    "      --password       ask on the terminal, without showing it, for the password\n"
    "                         of encrypted Paradox tables\n"
    "      --password-file=FILE  the password is FILE's first line (/dev/stdin\n"
    "                         will do); never give one on the command line\n"
    "      --deleted=mark   export the deleted records a table still holds too, with\n"
    "                         a last column _deleted (true or false); only: them alone;\n"
    "                         with --style=interactive the page hides them until\n"
    "                         asked for, then marks them (the plain page never shows\n"
    "                         them)\n"
    "      --encoding=NAME  read the tables' text in code page NAME (cp866,\n"
    "                         windows-1251, mazovia, KOI8-R, any iconv name)\n"
    "                         whatever they say; auto guesses it from the text\n"
    "                         (text kept in Unicode, as in Access 2000 and later,\n"
    "                         stays as it is, and stderr says so)\n"
    "      --locale=NAME    write numbers, money, dates and times as the locale\n"
    "                         NAME does (de_DE.UTF-8, C), whatever the environment\n"
    "                         says\n"
    "      --index          with -d: also write DIR/index.html, a page that lists\n"
    "                         every table with a link to its page, its format and\n"
    "                         version, code page, records, fields, page size and,\n"
    "                         for a failure, the message\n"
    "      --report=FILE    write the same facts of every table to FILE as JSON\n"
    "                         ('-': standard output), for scripts; never over a\n"
    "                         table of the run\n"
    "      --list           write nothing, but describe each table: its format and\n"
    "                         version, code page and what chose it, records, and\n"
    "                         each field's name, kind, type code, width and\n"
    "                         decimals; for an Access database, its tables; with\n"
    "                         --report the same as JSON\n"
    "      --fields=A,B...  publish only these fields, in this order (a name that\n"
    "                         is not the table's is an error naming those it has)\n"
    "      --limit=N        publish only the first N records\n"
    "  -q, --quiet          say only what went wrong and what a table's data left\n"
    "                         out: no notes, no progress, no summary\n"
    "  -v, --verbose        also name each file below a FOLDER that is no table\n"
    "                         (by default they are only counted in the summary)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "A PAGE that is a table is never replaced. With -d, stderr ends with a count of\n"
    "the tables published, salvaged and failed and of the files skipped.\n"
    "\n"
    "Exit status:\n"
    "   0  every table was published\n"
    "   1  a table could not be published (the others of the run still are)\n"
    "   2  with --salvage: some records of a damaged table were skipped\n"
    "  64  the command line was wrong\n";

constexpr const char* kVersion =
    "veltrano-publish (Veltrano) " VELTRANO_VERSION "\n"
    "Copyright (C) 2003-2026 Quenlow Utilities Corp.\n"
    "Licence: MIT (the LICENSE file that came with Veltrano).\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

bool printWhole(const char* text, std::FILE* out) {
    const bool written = std::fputs(text, out) >= 0;
    return std::fflush(out) == 0 && written && !std::ferror(out);
}

}  // namespace

bool printHelp(std::FILE* out) { return printWhole(kHelp, out); }
bool printVersion(std::FILE* out) { return printWhole(kVersion, out); }

void printUsageError(std::string_view message) {
    printMessage(message);
    std::fputs("Try 'veltrano-publish --help'.\n", stderr);
}

}  // namespace cli
