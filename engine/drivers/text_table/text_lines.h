// Lines of the text files a text table is made of (its data file and its
// schema), and the small text helpers both readers share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class CodePage;

// Splits text into lines ended by LF or CR LF; the last line may lack its
// end. Every call moves forward, so a walk always ends.
class TextLineReader {
public:
    explicit TextLineReader(std::string_view text) : text_(text) {}

    // The next line without its line end; false when the text is used up.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t lineEnd = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, lineEnd - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        ++lineNumber_;
        return true;
    }

    // 1-based number of the line `next` returned last.
    std::size_t lineNumber() const { return lineNumber_; }
    bool atEnd() const { return pos_ >= text_.size(); }

    void restart() {
        pos_ = 0;
        lineNumber_ = 0;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
};

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view trimTrailingBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

inline std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return trimTrailingBlanks(s);
}

// A piece of file text in `codePage` quoted in a message, as
// vel::quoteForMessage quotes text.
std::string quoteFileText(std::string_view bytes, const CodePage& codePage);

}  // namespace engine
