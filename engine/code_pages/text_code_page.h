// Which code page a table's text is read in: the one its label names, a
// guess from its bytes (code_page_guess.h) when the label names none or
// names one the bytes cannot be in, or the one the user asked for.
//
// The user's say comes from a TextCodePageScope on the calling thread (or
// the run's first one, for the threads the run starts), as salvage does
// (salvage.h), so that every driver keeps one opening path:
// the command-line tool's --encoding starts one; the window never does, so
// it follows labels and guesses only where they fail. Each time the text is
// not read as the label says, a note says so and why.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_facts.h"

namespace engine {

class CodePage;
class CodePageGuess;

// What the user asked for, and where the notes go.
class TextCodePageScope {
public:
    enum class Request {
        Label,  // the label, a guess only where it fails
        Guess,  // a guess whatever the label says
        Forced, // one code page for every table
    };
    // `forced` only with Request::Forced.
    TextCodePageScope(std::vector<std::string>& notes, Request request, const CodePage* forced = nullptr);
    // Asks what the enclosing scope asks (the label when there is none),
    // with notes of its own: one table's notes within a run.
    explicit TextCodePageScope(std::vector<std::string>& notes);
    ~TextCodePageScope();
    TextCodePageScope(const TextCodePageScope&) = delete;
    TextCodePageScope& operator=(const TextCodePageScope&) = delete;

    Request request() const { return request_; }
    const CodePage* forced() const { return forced_; }
    void note(std::string text) { notes_.push_back(std::move(text)); }

private:
    Request request_;
    const CodePage* forced_;
    std::vector<std::string>& notes_;
    TextCodePageScope* previous_;
};

// The code page of a table's text. `label` is the code page its header
// names (0: none); `fallback` the one read when it names none and the bytes
// tell nothing; `sample` feeds the guess the table's field names and first
// text values, and is only called when a guess or a check is needed.
// `source`, when given, is told what chose it.
const CodePage& chooseTextCodePage(int label, int fallback, const std::function<void(CodePageGuess&)>& sample,
                                   std::string_view tablePath, CodePageSource* source = nullptr);

// What the user asked for the table being opened on this thread.
TextCodePageScope::Request requestedTextCodePage();

// For a table whose text is not read through a code page (it is kept in
// Unicode, or says so itself beyond doubt): when the user asked for a code
// page or a guess, a note that the request is not followed, and why.
void noteTextCodePageRequestNotFollowed(std::string_view why);

}  // namespace engine
