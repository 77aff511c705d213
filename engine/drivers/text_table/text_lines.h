// Lines of the text files a text table is made of (its data file and its
// schema), and the small text helpers both readers share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class CodePage;

// Splits text into lines ended by LF or CR LF; the last line may lack its
// end. Every call moves forward, so a walk always ends.
//
// A reader may keep to the lines that start in a range of the text's bytes:
// it begins at the first line starting at or after the range's begin and
// stops before the first line starting at or after its end, so readers over
// ranges that meet end to end read every line once. A CR LF cut between its
// two bytes still ends the line at the LF.
class TextLineReader {
public:
    explicit TextLineReader(std::string_view text) : TextLineReader(text, 0, text.size()) {}
    TextLineReader(std::string_view text, std::size_t begin, std::size_t end)
        : text_(text), start_(lineStartFrom(text, begin)), stop_(end), pos_(start_) {}

    // The next line without its line end; false when the range is used up.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size() || pos_ >= stop_) return false;
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t lineEnd = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, lineEnd - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        ++lineNumber_;
        return true;
    }

    // 1-based number in the range of the line `next` returned last.
    std::size_t lineNumber() const { return lineNumber_; }
    // 1-based number in the whole text of the line `next` returned last:
    // counts the lines before the range, so it is for messages only.
    std::size_t lineNumberInText() const {
        return static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + start_, '\n')) + lineNumber_;
    }
    // The whole text is used up, not only the range.
    bool atEnd() const { return pos_ >= text_.size(); }
    // Where the next line starts in the whole text.
    std::size_t position() const { return pos_; }

    void restart() {
        pos_ = start_;
        lineNumber_ = 0;
    }

private:
    // Where the first line starting at or after `at` starts.
    static std::size_t lineStartFrom(std::string_view text, std::size_t at) {
        if (at == 0) return 0;
        const std::size_t end = text.find('\n', at - 1);
        return end == std::string_view::npos ? text.size() : end + 1;
    }

    std::string_view text_;
    std::size_t start_;
    std::size_t stop_;
    std::size_t pos_;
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
