// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Encoding.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>

namespace {

// One conversion descriptor per direction and thread; iconv_t keeps shift state between calls,
// which neither of these stateless code pages needs, but sharing one across threads is unsafe.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "lorvane: iconv cannot convert %s to %s\n", from, to);
            std::abort();
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when the input holds a sequence that the target cannot represent or is malformed.
    bool Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.clear();
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

} // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
    thread_local Converter toUtf8("UTF-8", "CP1251");
    std::string out;
    std::string piece;
    // iconv stops at 0x98, the one code without a character; it becomes U+FFFD so that no byte
    // of a file is silently dropped from the screen.
    std::size_t start = 0;
    while (start <= cp1251.size()) {
        const std::size_t hole = cp1251.find('\x98', start);
        const std::size_t end = hole == std::string_view::npos ? cp1251.size() : hole;
        toUtf8.Convert(cp1251.substr(start, end - start), piece);
        out += piece;
        if (hole == std::string_view::npos) {
            break;
        }
        out += "\xEF\xBF\xBD";
        start = hole + 1;
    }
    return out;
}

std::optional<std::string> Utf8ToCp1251(std::string_view utf8) {
    thread_local Converter toCp1251("CP1251", "UTF-8");
    std::string out;
    if (!toCp1251.Convert(utf8, out)) {
        return std::nullopt;
    }
    return out;
}

std::string Cp1251Literal(std::string_view utf8) {
    auto converted = Utf8ToCp1251(utf8);
    if (!converted) {
        std::fprintf(stderr, "lorvane: a built-in text cannot be spelled in Windows-1251\n");
        std::abort();
    }
    return *converted;
}
