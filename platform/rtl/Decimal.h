#pragma once
// The one decimal rounding primitive: money and formatted numbers go through
// the shortest decimal text of a double, so 2.675 rounds as it reads.
#include <string>

namespace rtl {

// The value as "[-]digits[.fraction]" with exactly `decimals` fraction digits,
// rounded half away from zero on the shortest text that reads back as the
// same double. No sign when every digit is zero. Raises EConvertError for
// NaN and infinities.
std::string FixedDecimal(double value, int decimals);

// The same with an exact half going to the even neighbour (banker's
// rounding, on the same decimal text): 0.125 -> "0.12", 2.675 -> "2.68".
std::string FixedDecimalHalfEven(double value, int decimals);

// The same cut toward zero after `decimals` digits of that text: 1.15 ->
// "1.15", 9.999 -> "9.99", -10.005 -> "-10.00".
std::string FixedDecimalTruncated(double value, int decimals);

}  // namespace rtl
