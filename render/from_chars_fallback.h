// std::from_chars for a double, for a standard library that lacks it (the WebAssembly
// toolchain's libc++): strtod on a terminated copy, held to from_chars' rules. No leading blank,
// no '+', no hexadecimal ("0x1p3" reads as 0, up to the x), and a number that would round to
// zero or to infinity is out of range, leaving `value` as it was; a NaN has no payload.
#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace render {

inline std::from_chars_result from_chars_double(const char *first, const char *last,
                                                double &value) {
    const char *p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' || *p == '-' || std::isspace(static_cast<unsigned char>(*p)))
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    const std::size_t body = static_cast<std::size_t>(p - first);
    if (text.size() > body + 1 && text[body] == '0' && (text[body + 1] | 0x20) == 'x')
        text.resize(body + 1);
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    const std::size_t used = static_cast<std::size_t>(end - text.c_str());
    if (used == 0) return {first, std::errc::invalid_argument};
    const bool literal = (text[body] | 0x20) == 'i' || (text[body] | 0x20) == 'n';
    bool out_of_range = !literal && std::isinf(v);
    if (!literal && v == 0) {
        // Zero from a mantissa with a nonzero digit is an underflow.
        for (std::size_t i = body; i < used && (text[i] | 0x20) != 'e'; ++i)
            if (text[i] >= '1' && text[i] <= '9') out_of_range = true;
    }
    if (out_of_range) return {first + used, std::errc::result_out_of_range};
    // from_chars reads no NaN payload ("nan(123)"), only the sign.
    value = std::isnan(v)
                ? std::copysign(std::numeric_limits<double>::quiet_NaN(), p == first ? 1.0 : -1.0)
                : v;
    return {first + used, std::errc()};
}

} // namespace render
