#include "engine/code_pages/text_code_page.h"

#include "engine/code_pages/code_page.h"
#include "engine/code_pages/code_page_guess.h"
#include "common/hex_byte.h"

namespace engine {

namespace {

// "; 2 bytes in the text sampled from it (0x81, 0x8D) have no character in
// windows-1252 and are read as U+0081, U+008D, as Windows reads them"; empty
// when there are none. Only the sample is counted: the walk that shows
// every value does not stop to count.
std::string undefinedBytesNote(const CodePageGuess& guess, const CodePage& page) {
    const std::uint64_t count = guess.undefinedBytes(page);
    if (count == 0) return {};
    std::string bytes, characters;
    for (int b = 0x80; b < 0x100; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (!page.leavesUndefined(byte) || !guess.holdsByte(byte)) continue;
        const std::string hex = vel::hexByte(byte);
        bytes += (bytes.empty() ? "" : ", ") + hex;
        characters += (characters.empty() ? "U+00" : ", U+00") + hex.substr(2);
    }
    const bool one = count == 1;
    return "; " + std::to_string(count) + (one ? " byte" : " bytes") + " in the text sampled from it (" + bytes +
           (one ? ") has" : ") have") + " no character in " + page.name() + (one ? " and is" : " and are") +
           " read as " + characters + ", as Windows reads " + (one ? "it" : "them");
}

}  // namespace

const CodePage& chooseTextCodePage(const TextCodePageRequest& request, std::vector<std::string>& notes, int label,
                                   int fallback, const std::function<void(CodePageGuess&)>& sample,
                                   std::string_view tablePath, CodePageSource* source) {
    using Kind = TextCodePageRequest::Kind;
    CodePageSource ignored;
    CodePageSource& chosenBy = source ? *source : ignored;
    chosenBy = CodePageSource::Asked;
    CodePageGuess guess;
    if (request.kind == Kind::Forced) {
        // The sample is read only to count the bytes the code page leaves
        // undefined, when it leaves any.
        const CodePage& forced = *request.forced;
        bool leavesSome = false;
        for (int b = 0x80; b < 0x100; ++b) leavesSome = leavesSome || forced.leavesUndefined(static_cast<unsigned char>(b));
        if (leavesSome) sample(guess);
        if (const std::string undefined = undefinedBytesNote(guess, forced); !undefined.empty())
            notes.push_back("text read as " + forced.name() + ", as asked" + undefined);
        return forced;
    }
    const bool guessAsked = request.kind == Kind::Guess;
    const CodePage* labelled = label != 0 ? &CodePage::ofTable(label, tablePath) : nullptr;
    sample(guess);
    const CodePage& base = labelled ? *labelled : CodePage::ofTable(fallback, tablePath);
    const CodePage& guessed =
        guess.best(base, labelled != nullptr, guessAsked ? CodePageGuess::Base::Level : CodePageGuess::Base::Favoured);
    // Text of ASCII only, in a table that names no code page, tells nothing:
    // it is read in the format's default.
    if (&guessed == labelled && !guessAsked) chosenBy = CodePageSource::Label;
    else if (!labelled && guess.highBytes() == 0) chosenBy = CodePageSource::Format;
    else chosenBy = CodePageSource::Guess;
    const std::string undefined = undefinedBytesNote(guess, guessed);
    // Text of ASCII only reads the same in every code page: nothing to say.
    if (&guessed == labelled || guess.highBytes() == 0) {
        if (!undefined.empty()) notes.push_back("text read as " + guessed.name() + ", as the table names it" + undefined);
        return guessed;
    }
    std::string why;
    if (guessAsked)
        why = labelled ? "as asked; the table names " + labelled->name() : "as asked; the table names no code page";
    else if (!labelled)
        why = "the table names no code page";
    else if (guess.contradicts(*labelled))
        why = "the table names " + labelled->name() + ", which leaves bytes of its text undefined";
    else
        why = "the table names " + labelled->name() + ", in which its text reads clearly worse";
    notes.push_back("text read as " + guessed.name() + ", guessed from its bytes: " + why + undefined);
    return guessed;
}

void noteTextCodePageRequestNotFollowed(const TextCodePageRequest& request, std::vector<std::string>& notes,
                                        std::string_view why) {
    if (request.kind == TextCodePageRequest::Kind::Label) return;
    notes.push_back("text read as the file says, not as asked: " + std::string(why));
}

}  // namespace engine
