// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "DosNames.h"

#include <algorithm>
#include <sys/stat.h>
#include <vector>

#include "CaseRule.h"
#include "DosSpelling.h"
#include "Encoding.h"

namespace {

// One component of the program directory's host path, with its DOS spelling.
struct AnchorPart {
    std::string Dos;
    std::string Host;
};

// The program directory's components, as far as Windows-1251 can spell them (a program whose
// directory it cannot spell is refused at start anyway).
std::vector<AnchorPart> AnchorOf(std::string_view hostDirectory) {
    std::vector<AnchorPart> parts;
    ForEachHostComponent(hostDirectory, [&parts](std::string_view host) {
        auto spelled = Utf8ToCp1251(host);
        if (!spelled || host == "." || host == "..") {
            return false;
        }
        parts.push_back(AnchorPart{std::move(*spelled), std::string(host)});
        return true;
    });
    return parts;
}

std::optional<std::string> MapToHost(std::string_view dosName,
                                     const std::vector<AnchorPart>& anchor) {
    if (dosName.size() < 2 || (dosName[0] != 'Z' && dosName[0] != 'z') || dosName[1] != ':') {
        return std::nullopt;
    }
    // A NUL could never reach the host's calls intact, and 0x98 has no character: a host name made
    // from it would silently differ from the name the program holds.
    if (dosName.find('\0') != std::string_view::npos ||
        dosName.find('\x98') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = dosName.substr(2);
    if (rest.empty()) {
        return std::string("/");
    }
    // "Z:NAME" is relative to a current directory of drive Z:, which this host does not keep.
    if (!IsDosSeparator(rest.front())) {
        return std::nullopt;
    }

    std::string host;
    // Once one component names nothing, nothing below it can exist either.
    bool parentExists = true;
    // How many leading components have reached the program directory's own entries so far.
    std::size_t anchored = 0;
    bool onAnchor = true;
    while (!rest.empty()) {
        rest.remove_prefix(1);
        const auto end = std::find_if(rest.begin(), rest.end(), IsDosSeparator);
        const std::string_view component(rest.data(), static_cast<std::size_t>(end - rest.begin()));
        rest.remove_prefix(component.size());

        const std::string parent = host.empty() ? std::string("/") : host;
        host += '/';
        if (component.empty() || component == "." || component == "..") {
            onAnchor = false;
            host += component;
            continue;
        }
        // A name that leads along the program directory by the case rule takes its own entries,
        // without a look at the host: an upper-cased DataDir must reach the program directory,
        // not a sibling that differs from one of its names in case alone (which another user may
        // have made in a shared directory), and not anything at all once the program directory
        // has been renamed or removed while the program runs.
        if (onAnchor && anchored < anchor.size() &&
            SameByCaseRule(component, anchor[anchored].Dos)) {
            host += anchor[anchored].Host;
            ++anchored;
            continue;
        }
        onAnchor = false;
        const std::string written = Cp1251ToUtf8(component);
        if (!parentExists) {
            host += written;
            continue;
        }
        struct stat st {};
        if (lstat((host + written).c_str(), &st) == 0) {
            host += written;
            continue;
        }
        if (auto match = FindByCaseRule(parent, component)) {
            host += *match;
            continue;
        }
        host += written;
        parentExists = false;
    }
    return host;
}

} // namespace

std::optional<std::string> DosToHostPath(std::string_view dosName,
                                         std::string_view programDirectory) {
    return MapToHost(dosName, AnchorOf(programDirectory));
}
