#pragma once
// Numbers written straight into 8-bit text, for writers of large files that cannot afford a
// QString per value. Each function gives the same characters as its QString counterpart in
// core/numbertext.h, with the decimal separator passed in (read once per file).
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor::output {

// The shortest text of a single with at most 7 significant digits, no trailing zeros, the
// exponent form "1,5E-05" below 1e-4 and from 1e7: the text of core::NumberText(float).
void AppendSingleText(std::string &out, float value, char decimalSeparator);

// `value` with exactly `decimals` decimals (0..9, rounded to nearest) and at least
// `minIntegerDigits` digits before the separator; a leading "-" for a negative value that
// does not round to zero: the text of core::FormatNumber with the pattern "00.00",
// "0.00" and the like.
void AppendFixed(std::string &out, double value, int decimals, int minIntegerDigits, char decimalSeparator);

// A non-negative integer with at least `minDigits` digits (leading zeros).
void AppendPadded(std::string &out, std::int64_t value, int minDigits);

// The same texts written in place at `p`, for writers that format a whole line into one
// buffer: each returns the end of what it wrote, and needs the room below free at `p`.
inline constexpr std::size_t kSingleTextRoom = 32;
constexpr std::size_t FixedTextRoom(int minIntegerDigits) { return 330 + std::size_t(minIntegerDigits > 0 ? minIntegerDigits : 0); }
constexpr std::size_t PaddedRoom(int minDigits) { return 24 + std::size_t(minDigits > 0 ? minDigits : 0); }
char *WriteSingleText(char *p, float value, char decimalSeparator);
char *WriteFixed(char *p, double value, int decimals, int minIntegerDigits, char decimalSeparator);
char *WritePadded(char *p, std::int64_t value, int minDigits);

} // namespace qor::output
