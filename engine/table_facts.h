// What a listing of many tables says about each one: its format with the
// version its header gives, and the code page its text is read in and what
// chose it. Drivers fill in what they know; empty means unknown.
#pragma once

#include <string>

namespace engine {

class CodePage;

// What chose the code page a table's text is read in.
enum class CodePageSource {
    Unknown,
    Label,    // the table names it (header, schema, XML declaration)
    Guess,    // guessed from the bytes of its text
    Asked,    // the user asked for it (--encoding)
    Format,   // the format fixes it, or its reader's default when the table names none
};

// "label", "guess", "asked", "format"; empty for Unknown.
const char* codePageSourceName(CodePageSource source);

struct TableFacts {
    std::string format;         // e.g. "Paradox 7", "dBASE III + DBT memo", "Access 2000 table"
    std::string codePage;       // as messages name it: "windows-1251", "cp866"; empty when unknown
    int codePageNumber = 0;     // the Windows number; 0 when known by name only
    CodePageSource codePageSource = CodePageSource::Unknown;
};

// The code page part of the facts for text read through `page`.
void describeCodePage(TableFacts& facts, const CodePage& page, CodePageSource source);

}  // namespace engine
