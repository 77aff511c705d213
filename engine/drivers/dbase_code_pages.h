// The character set of a dBASE-family table: from its language driver id
// (header byte 29) or dBASE 7 language driver name, or, for tables that
// declare none, guessed from the bytes of their character fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class CodePage;
}

namespace engine::dbase {

// The code page a language driver id stands for; 0 when it names none.
int codePageOfLanguageId(std::uint8_t id);

// The code page of a dBASE 7 language driver name such as "DBWINUS0" or
// "DB866RU0"; 0 when the name tells none.
int codePageOfLanguageName(std::string_view name);

// Tables that declare no code page are windows-1251 unless their character
// fields are plainly DOS Cyrillic (code page 866) or UTF-8. Feed it the
// character values of a sample of records, then ask for the verdict.
//
// The statistic, over the high bytes (0x80 and above) of the sample:
// Russian text is made mostly of them (at least as many as ASCII letters),
// whereas Western DOS text has few accented letters among many ASCII ones.
// Code page 866 puts all Cyrillic letters at 0x80-0xAF and 0xE0-0xF1, and
// its most frequent ones (uppercase and lowercase a-p) at 0x80-0xAF. In
// windows-1251 the letters are 0xC0-0xFF and 0x80-0xAF holds rare symbols.
// So 866 is taken when 0x80-0xAF and 0xE0-0xF1 hold at least 90 % of the
// high bytes and 0x80-0xAF alone at least half (a real Russian bank list in
// 866 gives 100 % and 90 %; the same text in 1251 gives 39 % and 0 %).
// UTF-8 is taken when every high byte belongs to a well-formed multi-byte
// sequence.
class CharsetGuess {
public:
    void add(std::string_view text);
    const CodePage& verdict() const;

private:
    std::uint64_t highBytes_ = 0;
    std::uint64_t asciiLetters_ = 0;
    std::uint64_t dosFirstLetterBlock_ = 0;  // 0x80-0xAF
    std::uint64_t dosLetters_ = 0;           // 0x80-0xAF and 0xE0-0xF1
    std::uint64_t utf8Sequences_ = 0;
    bool utf8Broken_ = false;
};

}  // namespace engine::dbase
