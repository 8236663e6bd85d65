/*
 * Turns doubles into text and text into doubles, independent of the process locale. Writing deals
 * with NaN and the infinities first, then picks by magnitude between a plain form, assembled from
 * a digit string and a point position, and an exponent form padded with blanks. Reading trims the
 * text, checks it against its own grammar and only then lets the C library compute the value.
 */
#include "vm/double_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Digits of |x| to the twentieth decimal, without leading zeros, and the position of the
// decimal point counted from the first digit (0 or negative below 1).
void fixedDigits(double x, std::string* digits, int* pointPosition) {
    // The largest double has 309 whole digits, so with the point and twenty decimals 330
    // characters are the most needed.
    char buffer[400];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::fixed, 20);
    std::string text(buffer, result.ptr);
    size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = text.substr(point + 1);
    if (whole != "0") {
        *digits = whole + fraction;
        *pointPosition = int(whole.size());
        return;
    }
    // For 0.0015 the fraction starts 0015, so first is 2, the digits begin at 15 and the position
    // is -2.
    size_t first = fraction.find_first_not_of('0');
    if (first == std::string::npos) {
        digits->clear();
        *pointPosition = 0;
        return;
    }
    *digits = fraction.substr(first);
    *pointPosition = -int(first);
}

std::string plainForm(double x) {
    std::string digits;
    int point;
    fixedDigits(x, &digits, &point);
    std::string out;
    // signbit also sees negative zero, which comes out as -0.0.
    if (std::signbit(x)) {
        out += '-';
    }
    size_t used = 0;
    if (point < 1) {
        out += '0';
    } else {
        for (int i = 0; i < point; i++) {
            out += size_t(i) < digits.size() ? digits[i] : '0';
        }
        used = std::min(digits.size(), size_t(point));
    }
    out += '.';
    // Only zero gets here with nothing left, its digit string being empty; the result is 0.0.
    if (used == digits.size()) {
        out += '0';
        point++;
    }
    for (; point < 0; point++) {
        out += '0';
    }
    out.append(digits, used, std::string::npos);
    return out;
}

std::string exponentForm(double x) {
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 6);
    std::string text(buffer, result.ptr);
    size_t e = text.find('e');
    // Skips the e and its sign; to_chars writes at least two exponent digits, so e+07 becomes
    // E+007.
    std::string exponent = text.substr(e + 2);
    while (exponent.size() < 3) {
        exponent.insert(0, "0");
    }
    std::string out = text.substr(0, e) + 'E' + text[e + 1] + exponent;
    out.resize(std::max<size_t>(out.size(), 40), ' ');
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number grammar; the whole range must match.
bool wellFormed(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-')) {
        p++;
    }
    const char* start = p;
    while (p < end && isDigit(*p)) p++;
    bool wholeDigits = p > start;
    bool fractionDigits = false;
    if (p < end && *p == '.') {
        p++;
        const char* f = p;
        while (p < end && isDigit(*p)) p++;
        fractionDigits = p > f;
    }
    // 5. and .5 pass, a lone sign or point does not.
    if (!wholeDigits && !fractionDigits) {
        return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        p++;
        if (p < end && (*p == '+' || *p == '-')) {
            p++;
        }
        const char* x = p;
        while (p < end && isDigit(*p)) p++;
        if (p == x) {
            return false;
        }
    }
    return p == end;
}

locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

std::string javaDoubleText(double x) {
    if (std::isnan(x)) {
        return "NaN";
    }
    if (std::isinf(x)) {
        return x > 0 ? "Infinity" : "-Infinity";
    }
    double magnitude = std::fabs(x);
    if (x != 0 && (magnitude < 0.001 || magnitude >= 10000000.0)) {
        return exponentForm(x);
    }
    return plainForm(x);
}

std::optional<double> javaParseDouble(const char* text, size_t length) {
    const char* p = text;
    const char* end = text + length;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t')) end--;
    // strchr also matches the null that ends its list, so the first test keeps a final null
    // character from passing as a suffix.
    if (end > p && end[-1] != 0 && std::strchr("fFdD", end[-1])) {
        end--;
    }
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    // strtod alone would accept 0x10, inf and nan, and would read 1-2 as 1.
    if (!wellFormed(p, end)) {
        return std::nullopt;
    }
    std::string number(p, end);
    // strtod_l in the C locale: correctly rounded, overflow to infinity, underflow to zero.
    return strtod_l(number.c_str(), nullptr, cLocale());
}
