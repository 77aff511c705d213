#include "engine/code_pages/text_code_page.h"

#include <atomic>

#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"

namespace engine {

namespace {
thread_local TextCodePageScope* t_scope = nullptr;
// The first scope that states a request holds for the threads a run starts
// too (the tool publishes several tables at once).
std::atomic<TextCodePageScope*> g_runScope{nullptr};

const TextCodePageScope* enclosingScope() { return t_scope ? t_scope : g_runScope.load(); }
}  // namespace

TextCodePageScope::TextCodePageScope(std::vector<std::string>& notes, Request request, const CodePage* forced)
    : request_(request), forced_(forced), notes_(notes), previous_(t_scope) {
    t_scope = this;
    TextCodePageScope* none = nullptr;
    g_runScope.compare_exchange_strong(none, this);
}

TextCodePageScope::TextCodePageScope(std::vector<std::string>& notes)
    : request_(enclosingScope() ? enclosingScope()->request() : Request::Label),
      forced_(enclosingScope() ? enclosingScope()->forced() : nullptr), notes_(notes), previous_(t_scope) {
    t_scope = this;
}

TextCodePageScope::~TextCodePageScope() {
    t_scope = previous_;
    TextCodePageScope* self = this;
    g_runScope.compare_exchange_strong(self, nullptr);
}

const CodePage& chooseTextCodePage(int label, int fallback, const std::function<void(CodePageGuess&)>& sample,
                                   std::string_view tablePath, CodePageSource* source) {
    using Request = TextCodePageScope::Request;
    CodePageSource ignored;
    CodePageSource& chosenBy = source ? *source : ignored;
    chosenBy = CodePageSource::Asked;
    if (t_scope && t_scope->request() == Request::Forced) return *t_scope->forced();
    const bool guessAsked = t_scope && t_scope->request() == Request::Guess;
    const CodePage* labelled = label != 0 ? &CodePage::ofTable(label, tablePath) : nullptr;
    CodePageGuess guess;
    sample(guess);
    std::string why;
    if (guessAsked) {
        why = labelled ? "as asked; the table names " + labelled->name() : "as asked; the table names no code page";
    } else if (!labelled) {
        why = "the table names no code page";
    } else if (guess.contradicts(*labelled)) {
        why = "the table names " + labelled->name() + ", which leaves bytes of its text undefined";
    } else {
        chosenBy = CodePageSource::Label;
        return *labelled;
    }
    const CodePage& guessed =
        labelled ? guess.best(*labelled, true) : guess.best(CodePage::ofTable(fallback, tablePath));
    // A guess that fits no better than the label leaves the label in place.
    if (labelled && &guessed != labelled && guess.contradicts(guessed)) {
        chosenBy = CodePageSource::Label;
        return *labelled;
    }
    // Text of ASCII only, in a table that names no code page, tells nothing:
    // it is read in the format's default.
    if (&guessed == labelled && !guessAsked) chosenBy = CodePageSource::Label;
    else if (!labelled && guess.highBytes() == 0) chosenBy = CodePageSource::Format;
    else chosenBy = CodePageSource::Guess;
    // Text of ASCII only reads the same in every code page: nothing to say.
    if (t_scope && &guessed != labelled && guess.highBytes() > 0)
        t_scope->note("text read as " + guessed.name() + ", guessed from its bytes: " + why);
    return guessed;
}

TextCodePageScope::Request requestedTextCodePage() {
    return t_scope ? t_scope->request() : TextCodePageScope::Request::Label;
}

void noteTextCodePageRequestNotFollowed(std::string_view why) {
    if (requestedTextCodePage() == TextCodePageScope::Request::Label) return;
    t_scope->note("text read as the file says, not as asked: " + std::string(why));
}

}  // namespace engine
