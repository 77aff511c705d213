#include "engine/table_facts.h"

#include "engine/code_pages/code_page.h"

namespace engine {

const char* codePageSourceName(CodePageSource source) {
    switch (source) {
    case CodePageSource::Unknown: return "";
    case CodePageSource::Label: return "label";
    case CodePageSource::Guess: return "guess";
    case CodePageSource::Asked: return "asked";
    case CodePageSource::Format: return "format";
    }
    return "";
}

void describeCodePage(TableFacts& facts, const CodePage& page, CodePageSource source) {
    facts.codePage = page.name();
    facts.codePageNumber = page.number();
    facts.codePageSource = source;
}

}  // namespace engine
