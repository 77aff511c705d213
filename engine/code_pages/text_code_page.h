// Which code page a table's text is read in: the one its label names, a
// guess from its bytes (code_page_guess.h) when the label names none or
// names one the bytes cannot be in, or the one the user asked for.
//
// The user's say (the command-line tool's --encoding) comes in the options
// the table is opened with (open_options.h), down to the driver; the window
// asks nothing, so it follows labels and guesses only where they fail. Each
// time the text is not read as the label says, a note for the user says so
// and why; the driver keeps the notes of its table (TableDriver::textNotes).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_facts.h"

namespace engine {

class CodePage;
class CodePageGuess;

// What the user asked for.
struct TextCodePageRequest {
    enum class Kind {
        Label,  // the label, a guess only where it fails
        Guess,  // a guess whatever the label says
        Forced, // one code page for every table
    };
    Kind kind = Kind::Label;
    const CodePage* forced = nullptr;  // with Kind::Forced only
};

// The code page of a table's text. `label` is the code page its header
// names (0: none); `fallback` the one read when it names none and the bytes
// tell nothing; `sample` feeds the guess the table's field names and first
// text values, and is only called when a guess or a check is needed.
// `source`, when given, is told what chose it.
// `request` is the user's; what the user is told goes to `notes`.
const CodePage& chooseTextCodePage(const TextCodePageRequest& request, std::vector<std::string>& notes, int label,
                                   int fallback, const std::function<void(CodePageGuess&)>& sample,
                                   std::string_view tablePath, CodePageSource* source = nullptr);

// For a table whose text is not read through a code page (it is kept in
// Unicode, or says so itself beyond doubt): when the user asked for a code
// page or a guess, a note to `notes` that the request is not followed, and why.
void noteTextCodePageRequestNotFollowed(const TextCodePageRequest& request, std::vector<std::string>& notes,
                                        std::string_view why);

}  // namespace engine
