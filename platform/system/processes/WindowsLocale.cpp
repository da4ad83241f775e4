// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "WindowsLocale.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The suite's Windows programs are Russian ones: their texts, and the file names they are given,
// are Windows-1251. Wine takes a program's ANSI code page from the C library's character-type
// locale, not from its prefix's registry, so under an English or C.UTF-8 locale it gives them
// 1252, in which a Cyrillic program directory reads as "???" and the program is not found. A
// Russian UTF-8 character type gives 1251 and reads the host's file names as UTF-8, as C.UTF-8
// does; the other categories (Wine's own messages, dates) stay the user's. It changes nothing
// where the user's character type is Russian already, or a legacy 8-bit one whose file names
// UTF-8 would misread, and cannot be had where that locale is not installed.
constexpr const char* CyrillicCharacterType = "ru_RU.UTF-8";

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The locale that names how text is encoded for this process, as the C library chooses it.
std::string CharacterTypeLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* value = Variable(name)) {
            return value;
        }
    }
    return "C";
}

bool HasUtf8FileNames(const std::string& locale) {
    const locale_t made = newlocale(LC_CTYPE_MASK, locale.c_str(), nullptr);
    if (made == nullptr) {
        return true; // the C library falls back to "C", whose names are taken as UTF-8 too
    }
    const std::string codeset = nl_langinfo_l(CODESET, made);
    freelocale(made);
    return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968";
}

bool IsInstalled(const char* locale) {
    const locale_t made = newlocale(LC_CTYPE_MASK, locale, nullptr);
    if (made != nullptr) {
        freelocale(made);
    }
    return made != nullptr;
}

} // namespace

// A host path as one line of text: a control character in a file name (a line break, an escape)
// would split the line or move the terminal's cursor, so each shows as "?".
std::string OnOneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }, '?');
    return text;
}

// The environment of a Windows program: the launcher's, with the character type made Russian
// UTF-8 where that changes the code page and keeps the file names. LC_ALL would override it; its
// value moves to LANG, below every category that is not set, so the others stay as they were.
std::vector<std::string> WindowsEnvironment(const std::string& program) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    const std::string current = CharacterTypeLocale();
    if (current.starts_with("ru_") || !HasUtf8FileNames(current)) {
        return env;
    }
    if (!IsInstalled(CyrillicCharacterType)) {
        if (std::any_of(program.begin(), program.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            std::fprintf(stderr,
                         "lorvane: %s may not be found by Wine: the Windows programs need the "
                         "locale %s for the letters of its path (on Debian: the package "
                         "locales-all)\n",
                         OnOneLine(program).c_str(), CyrillicCharacterType);
        }
        return env;
    }
    const char* all = Variable("LC_ALL");
    std::erase_if(env, [&](const std::string& entry) {
        return entry.starts_with("LC_CTYPE=") || entry.starts_with("LC_ALL=") ||
               (all != nullptr && (entry.starts_with("LC_") || entry.starts_with("LANG=")));
    });
    if (all != nullptr) {
        env.push_back(std::string("LANG=") + all);
    }
    env.push_back(std::string("LC_CTYPE=") + CyrillicCharacterType);
    return env;
}
