// The decimal digits of a double, rounded to a number of significant digits
// with halves going away from zero, judged on the double's exact binary
// value (not on a shorter text that happens to read back as the same double).
#pragma once

namespace page {

struct DecimalDigits {
    // A double needs at most 17 significant digits to be told apart from its
    // neighbours; more are never kept.
    static constexpr int kMaxDigits = 17;

    char digits[kMaxDigits] = {};  // '0'..'9', no trailing zeros
    int count = 0;                 // 0 means the value is zero
    // Digits before the decimal point in positional notation: 3 for 123.4,
    // 0 for 0.5, -1 for 0.05.
    int exponent = 0;
    // True when `digits` are the leading digits of the exact binary value;
    // false when they are the shortest text that reads back as the double.
    bool exact = false;
};

// The digits of a finite magnitude above zero.
DecimalDigits decimalDigits(double magnitude);

// Rounds `d`, taken from decimalDigits(magnitude), to `significant` digits
// (at most 15; zero or fewer rounds at or above the first digit, so the
// value becomes zero or one unit of the next higher decade). A carry may
// raise the exponent by one.
void roundToSignificant(DecimalDigits& d, int significant, double magnitude);

}  // namespace page
