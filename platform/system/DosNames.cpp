// Lorvane — the suite's main menu.
#include "DosNames.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "CaseRule.h"
#include "Encoding.h"

namespace {

// DOS itself took the forward slash as a separator in its file calls, so a name written with
// one reaches the same place here.
bool IsDosSeparator(char c) {
    return c == '\\' || c == '/';
}

bool SameByCaseRule(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpCase1251(static_cast<unsigned char>(x)) ==
                      UpCase1251(static_cast<unsigned char>(y));
           });
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The host entry of the directory that matches a Windows-1251 component by the system's
// upper-case rule. Directory order is arbitrary, so among several matches the lowest host name
// wins: the same DOS name then always reaches the same entry. Entries whose names Windows-1251
// cannot spell can never be named by the program and so never match.
std::optional<std::string> FindByCaseRule(const std::string& hostDir, std::string_view component) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(hostDir.c_str()));
    if (!dir) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const auto spelled = Utf8ToCp1251(name);
        if (!spelled || !SameByCaseRule(*spelled, component)) {
            continue;
        }
        if (!best || name < *best) {
            best = std::string(name);
        }
    }
    return best;
}

} // namespace

std::optional<std::string> DosToHostPath(std::string_view dosName) {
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
    while (!rest.empty()) {
        rest.remove_prefix(1);
        const auto end = std::find_if(rest.begin(), rest.end(), IsDosSeparator);
        const std::string_view component(rest.data(), static_cast<std::size_t>(end - rest.begin()));
        rest.remove_prefix(component.size());

        const std::string parent = host.empty() ? std::string("/") : host;
        host += '/';
        if (component.empty() || component == "." || component == "..") {
            host += component;
            continue;
        }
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

std::optional<std::string> HostToDosPath(std::string_view hostPath) {
    if (hostPath.empty() || hostPath.front() != '/' ||
        hostPath.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string dos = "Z:";
    std::string_view rest = hostPath;
    while (!rest.empty()) {
        // Repeated slashes mean one to the host; a doubled backslash would end the program's
        // path walks early.
        const auto start = rest.find_first_not_of('/');
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        const auto length = std::min(rest.find('/'), rest.size());
        const auto spelled = Utf8ToCp1251(rest.substr(0, length));
        if (!spelled || spelled->find('\\') != std::string::npos) {
            return std::nullopt;
        }
        dos += '\\';
        dos += *spelled;
        rest.remove_prefix(length);
    }
    if (hostPath.back() == '/') {
        dos += '\\';
    }
    return dos;
}
