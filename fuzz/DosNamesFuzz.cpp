// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
// DOS names and host paths, both ways, on arbitrary bytes. The input is taken once as a DOS name
// and once as a host path. Where a conversion is defined, going there and back must give the
// same components: DOS names match host entries by the system's upper-case rule, so components
// compare by that rule, the separators may differ in kind and number, and a trailing separator
// survives. The conversions only look at the file system (lstat, readdir), never change it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CaseRule.h"
#include "DosSpelling.h"
#include "Encoding.h"
#include "ModuleName.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "DOS name invariant broken: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

// The non-empty components between separators.
std::vector<std::string> Components(std::string_view path, std::string_view separators) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find_first_of(separators, start), path.size());
        if (end > start) {
            parts.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// The same components, each the same name by the case rule of the file services.
bool SameComponents(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const std::string& x, const std::string& y) { return SameByCaseRule(x, y); });
}

bool EndsWithAny(std::string_view s, std::string_view chars) {
    return !s.empty() && chars.find(s.back()) != std::string_view::npos;
}

void DosThereAndBack(std::string_view dos) {
    const auto host = DosToHostPath(dos);
    if (!host) {
        return;
    }
    Check(host->starts_with('/'), "a host path that is not absolute");
    Check(host->find('\0') == std::string::npos, "a host path with a NUL");
    Check(dos.size() >= 2 && (dos[0] == 'Z' || dos[0] == 'z') && dos[1] == ':',
          "a host path for a drive other than Z:");
    const auto back = HostToDosPath(*host);
    Check(back.has_value(), "the host path of a DOS name has no DOS name");
    Check(back->starts_with("Z:\\"), "a DOS name without Z:\\");
    const auto want = Components(dos.substr(2), "\\/");
    Check(SameComponents(Components(back->substr(2), "\\"), want),
          "DOS name -> host -> DOS name changed a component");
    if (!want.empty()) {
        Check(EndsWithAny(dos, "\\/") == back->ends_with('\\'),
              "the trailing separator was not kept");
    }
}

void HostThereAndBack(std::string_view host) {
    const auto dos = HostToDosPath(host);
    if (!dos) {
        return;
    }
    Check(!host.empty() && host.front() == '/', "a DOS name for a relative host path");
    Check(dos->starts_with("Z:\\"), "a DOS name without Z:\\");
    Check(dos->find("\\\\") == std::string::npos, "a doubled backslash in a DOS name");
    const auto back = DosToHostPath(*dos);
    Check(back.has_value(), "the DOS name of a host path names nothing");
    // Each component went through Windows-1251 and back, so it must read the same in UTF-8
    // unless the host has an entry that matches it by the case rule.
    std::vector<std::string> want;
    for (const auto& part : Components(host, "/")) {
        const auto spelled = Utf8ToCp1251(part);
        Check(spelled.has_value(), "a DOS name made of an unspellable component");
        want.push_back(*spelled);
    }
    std::vector<std::string> got;
    for (const auto& part : Components(*back, "/")) {
        const auto spelled = Utf8ToCp1251(part);
        Check(spelled.has_value(), "DOS name -> host path gave an unspellable component");
        got.push_back(*spelled);
    }
    Check(SameComponents(got, want), "host -> DOS name -> host changed a component");
    Check(host.ends_with('/') == back->ends_with('/'), "the trailing slash was not kept");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    DosThereAndBack(input);
    HostThereAndBack(input);
    return 0;
}
