// The Windows currency formats: how the number, the currency symbol, a blank
// and the minus sign or parentheses are arranged. Patterns 0-3 are the
// positive formats, 0-15 the negative ones, in Windows' own numbering, which
// is also how the user's regional settings name them. In each template "n"
// stands for the number, "$" for the symbol and "-" for the minus sign.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace page {

inline constexpr std::array<std::string_view, 4> kPositiveCurrencyPatterns = {
    "$n", "n$", "$ n", "n $"};

inline constexpr std::array<std::string_view, 16> kNegativeCurrencyPatterns = {
    "($n)", "-$n", "$-n", "$n-", "(n$)", "-n$", "n-$", "n$-",
    "-n $", "-$ n", "n $-", "$ n-", "$ -n", "n- $", "($ n)", "(n $)"};

// The number of the pattern that has the template `shape`; nothing when
// none has it.
template <std::size_t N>
std::optional<int> currencyPatternNumber(const std::array<std::string_view, N>& patterns, std::string_view shape) {
    for (std::size_t k = 0; k < N; ++k)
        if (patterns[k] == shape) return static_cast<int>(k);
    return std::nullopt;
}

}  // namespace page
