// The order of text in a language, as sort keys compared byte by byte
// (a collation of the Unicode collation algorithm, tailored for the
// language where it has rules of its own), case aside.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace page::interactive {

class TextOrder {
public:
    // `language` a BCP 47 tag; empty for the root order, which suits most.
    explicit TextOrder(const std::string& language);
    // An order of its own for another thread: one order is not shared.
    TextOrder(const TextOrder& other);
    TextOrder& operator=(const TextOrder&) = delete;
    ~TextOrder();

    // The sort key of `utf8`, of at most its first few hundred characters.
    void key(std::string& out, std::string_view utf8);

private:
    std::unique_ptr<icu::Collator> collator_;
    std::u16string utf16_;
};

// The language most tables of a Windows code page are written in, where
// one is clear; empty otherwise.
std::string languageOfCodePage(int codePageNumber);

}  // namespace page::interactive
