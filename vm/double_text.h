// The texts of java.lang.Double on the handset: Double.toString's two forms and the grammar
// that Double.parseDouble0 accepts. Neither depends on the C locale, which Qt sets from the
// environment (a German locale would otherwise write a decimal comma).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// NaN, Infinity and -Infinity; for 0.001 <= |x| < 1e7 (and zero) the plain form with twenty
// decimals ("1.50000000000000000000"); otherwise one digit, six decimals and a three-digit
// exponent, left-justified in forty characters ("1.234568E+007" and 27 blanks).
std::string javaDoubleText(double x);

// The value of a number text: blanks and tabs around it and one trailing 'f', 'F', 'd' or
// 'D' are allowed; the number is [+-] digits [. [digits]] or [+-] . digits, then an optional
// exponent [eE] [+-] digits. Anything else (an empty text, "1-2", "0x10", "NaN") is nullopt.
std::optional<double> javaParseDouble(const char* text, size_t length);
