// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Profile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "CaseRule.h"
#include "FileStatus.h"
#include "ModuleName.h"
#include "SharedFile.h"
#include "WholeFile.h"

// The profile service is our own, not SimpleIni, mINI, minIni, inih, Boost.PropertyTree or
// QSettings: the suite's other programs write and edit the same kind of file, and a write of one
// entry must leave every other byte where it was. SimpleIni, mINI, Boost and QSettings load the
// file into a model and lay it out anew (QSettings and Boost also drop comments and blank lines),
// inih only reads, minIni keeps the lines but folds case in ASCII only, so Cyrillic section and
// key names would not match, and the writers that keep line ends write LF on Linux.
//
// How it reads a file, as the Windows profile functions do: a line ends at CR LF, at LF or at a
// lone CR, so a file saved with any of the three (or a mixture) reads the same, and the same as
// the settings-file editor shows it. Blanks (space, tab, vertical tab, form feed) around names and
// values do not count. A line whose first non-blank is ';' is a comment, one whose first
// non-blank is '[' opens a section named up to the first ']' (or to the line end), and one with
// an '=' is an entry; any other line is none of these and is only carried along. A value in one
// pair of matching quotes (" or ') is read without them. The first section of a name, and the
// first key of a name in it, win; later ones are never read or written.
//
// A UTF-8 byte-order mark at the very start is skipped, and kept in the file. That is our choice,
// not what Windows does: there the mark belongs to the first line, so a section header on it is
// not found. Skipping it loses nothing, and a file that an editor saved with a mark still gives
// the user's entry instead of a second one appended.
//
// How it writes: the key's own line, with its line end, is written anew as "key=value" and CR LF,
// with the key spelled as in the file; a new key goes after the last entry of its section, a new
// section at the end of the file, with no blank line before it. Every line written ends with
// CR LF, and a last line without a line end gets one before anything is written after it. All
// other bytes, line ends included, stay as they were.
//
// A write that would take a file that the settings editor opens (at most MaxTextFileSize bytes)
// past that size is not made: the program writes its entry on its own at every start, and must
// not turn the user's file into one that its own editor refuses.

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view LineBreak = "\r\n";

// A test of its own rather than a search in a set of blanks: it runs at both ends of every line.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

std::string_view TrimTrailing(std::string_view text) {
    std::size_t last = text.size();
    while (last > 0 && IsBlank(text[last - 1])) {
        --last;
    }
    return text.substr(0, last);
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

enum class LineKind { Other, Section, Entry };

struct Line {
    std::size_t Begin = 0; // first byte of the line
    std::size_t End = 0;   // the CR or LF that ends it, or the file's size for a last line without
    std::size_t Next = 0;  // first byte of the next line
    LineKind Kind = LineKind::Other;
    std::string_view Name;  // the section's or key's name, trimmed
    std::string_view Value; // an entry's value, trimmed, quotes kept

    bool HasBreak() const { return Next > End; }
};

// Walks a file line by line without copying it.
class LineScanner {
public:
    // Outside a section, only the headers of section (trimmed) are lines.
    LineScanner(std::string_view file, std::string_view section) : file_(file), section_(section) {
        if (file_.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
            pos_ = ByteOrderMark.size();
        }
    }

    // Where the text proper begins: after a byte-order mark, if there is one.
    std::size_t TextBegin() const {
        return file_.substr(0, ByteOrderMark.size()) == ByteOrderMark ? ByteOrderMark.size() : 0;
    }

    // The next line; outside the section asked for (!inSection), the next header of its name.
    bool Next(Line& line, bool inSection) {
        if (!inSection) {
            SkipToSection();
        }
        if (pos_ >= file_.size()) {
            return false;
        }
        line = Line{};
        line.Begin = pos_;
        const std::size_t cr = Following('\r', cr_);
        const std::size_t lf = Following('\n', lf_);
        line.End = std::min({cr, lf, file_.size()});
        if (line.End == file_.size()) {
            line.Next = line.End;
        } else {
            line.Next = line.End + (line.End == cr && lf == cr + 1 ? 2 : 1);
        }
        pos_ = line.Next;
        Classify(line, Trim(file_.substr(line.Begin, line.End - line.Begin)));
        return true;
    }

private:
    // Passes over the lines up to the next header of the section asked for (or to the end): only
    // a line whose first non-blank is '[' is looked at until that section has been found, and one
    // search for '[' finds the candidates in a file of megabytes far faster than its lines. A
    // header's name is compared where it stands, so that a file of nothing but other sections'
    // headers costs about what one of entries does, not a line's split and classing for each.
    void SkipToSection() {
        std::size_t at = pos_;
        for (;;) {
            const std::size_t bracket = file_.find('[', at);
            if (bracket == std::string_view::npos) {
                pos_ = file_.size();
                return;
            }
            std::size_t start = bracket;
            while (start > pos_ && IsBlankInLine(file_[start - 1])) {
                --start;
            }
            if ((start == pos_ || file_[start - 1] == '\r' || file_[start - 1] == '\n') &&
                NamesSection(bracket + 1)) {
                pos_ = start;
                return;
            }
            at = bracket + 1;
        }
    }

    // Whether the header name that begins at from may be the section's, as Classify and Trim
    // would cut it: its blanks passed over, the section's bytes by the case rule, then nothing
    // but blanks up to the ']' or the line's end. The case rule maps no byte to or from a blank,
    // a ']' or a line end, so this is exact unless the section holds a ']' or a line end; the
    // header it lets through is compared again as a line, which turns such a section down.
    bool NamesSection(std::size_t from) const {
        std::size_t at = from;
        while (at < file_.size() && IsBlankInLine(file_[at])) {
            ++at;
        }
        if (file_.size() - at < section_.size() ||
            !SameByCaseRule(file_.substr(at, section_.size()), section_)) {
            return false;
        }
        at += section_.size();
        while (at < file_.size() && IsBlankInLine(file_[at])) {
            ++at;
        }
        return at == file_.size() || file_[at] == ']' || file_[at] == '\r' || file_[at] == '\n';
    }

    // A CR always ends a line, so the blanks inside one are the others.
    static bool IsBlankInLine(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

    // The first c at or after the current position. Each of CR and LF is looked up again only
    // once the scan has passed it, so the file is searched once for each (with memchr, several
    // times faster than one search for either), also when it holds only one of the two.
    std::size_t Following(char c, std::size_t& cached) const {
        if (cached == Unknown || (cached != std::string_view::npos && cached < pos_)) {
            cached = file_.find(c, pos_);
        }
        return cached;
    }

    static void Classify(Line& line, std::string_view text) {
        if (text.empty() || text.front() == ';') {
            return;
        }
        if (text.front() == '[') {
            const std::string_view inner = text.substr(1);
            line.Kind = LineKind::Section;
            line.Name = Trim(inner.substr(0, inner.find(']')));
            return;
        }
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        line.Kind = LineKind::Entry;
        line.Name = Trim(text.substr(0, equals));
        line.Value = Trim(text.substr(equals + 1));
    }

    static constexpr std::size_t Unknown = std::string_view::npos - 1;

    std::string_view file_;
    std::string_view section_;
    std::size_t pos_ = 0;
    std::size_t cr_ = Unknown;
    std::size_t lf_ = Unknown;
};

// What a file needs at its end before a line is written after it: nothing when its last line
// has a line end of any kind, else CR LF.
std::string_view BreakToComplete(std::string_view file) {
    if (file.empty() || file.back() == '\n' || file.back() == '\r') {
        return {};
    }
    return LineBreak;
}

std::string EntryLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line.append(key).append("=").append(value).append(LineBreak);
    return line;
}

// Windows' profile service keeps the file it used last in memory, and so does this one, for
// the one read of a start: the settings are read and, a moment later, one entry of them written,
// and a settings file may be many megabytes. The bytes are taken again only while the file's
// status is still the one seen when they were read, and only for a file that had settled then
// (FileStatus.h). A write consumes what is kept, so no second copy of the file stays in memory.
class LastFileRead {
public:
    // Reads hostPath whole (SharedFile.h), from memory when it is still the file last read.
    bool Read(const std::string& hostPath, SharedFileRead& read) {
        return ReadSharedFile(hostPath, read, [&](const struct stat& status, std::string& bytes) {
            const std::lock_guard lock(mutex_);
            if (!valid_ || hostPath != host_ || !SameFileStatus(status, status_)) {
                return false;
            }
            valid_ = false;
            bytes = std::move(bytes_);
            bytes_.clear();
            return true;
        });
    }

    // Keeps the bytes of a read, when its status says they may be kept.
    void Keep(const std::string& hostPath, SharedFileRead& read) {
        if (!StatusSettled(read.Status)) {
            return;
        }
        const std::lock_guard lock(mutex_);
        host_ = hostPath;
        status_ = read.Status;
        bytes_ = std::move(read.Bytes);
        valid_ = true;
    }

private:
    std::mutex mutex_;
    bool valid_ = false;
    std::string host_;
    struct stat status_ {};
    std::string bytes_;
};

LastFileRead& LastRead() {
    static LastFileRead last;
    return last;
}

// The directories whose sync waits for SyncProfileWrites, while writes defer it.
class DeferredSyncs {
public:
    void Defer() {
        const std::lock_guard lock(mutex_);
        deferring_ = true;
    }

    // Whether a write hands its directory over here rather than syncing it.
    bool Deferring() {
        const std::lock_guard lock(mutex_);
        return deferring_;
    }

    void Add(UniqueFd directory) {
        const std::lock_guard lock(mutex_);
        directories_.push_back(std::move(directory));
    }

    void SyncAll() {
        std::vector<UniqueFd> directories;
        {
            const std::lock_guard lock(mutex_);
            deferring_ = false;
            directories.swap(directories_);
        }
        for (const UniqueFd& directory : directories) {
            fsync(directory.Get());
        }
    }

private:
    std::mutex mutex_;
    bool deferring_ = false;
    std::vector<UniqueFd> directories_;
};

DeferredSyncs& Deferred() {
    static DeferredSyncs deferred;
    return deferred;
}

// A write that finds the file changed under it starts again from a fresh read, so that what the
// other program wrote is kept and the entry added to it. Each round waits for a read known whole
// and then needs well under a millisecond, so a few rounds are enough for any writer that lets
// the file be between its writes; on a busy machine, where a round may be preempted, the rounds
// go on for two seconds.
constexpr int WriteRounds = 8;
constexpr int SyncedRounds = 2;
// A write of Wine's takes well under a millisecond from its look at the file to its write.
constexpr int EntryChecks = 3;
constexpr auto EntryCheckDelay = std::chrono::milliseconds(10);
constexpr auto WritePatience = std::chrono::seconds(2);

// The entry of a key as a read finds it: the first of its name in the first section of its name.
std::optional<Line> FindEntry(std::string_view file, std::string_view section,
                              std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    LineScanner scanner(file, section);
    Line line;
    bool inSection = false;
    while (scanner.Next(line, inSection)) {
        if (line.Kind == LineKind::Section) {
            if (inSection) {
                return std::nullopt;
            }
            inSection = SameByCaseRule(line.Name, section);
        } else if (inSection && line.Kind == LineKind::Entry && SameByCaseRule(line.Name, key)) {
            return line;
        }
    }
    return std::nullopt;
}

} // namespace

std::string ProfileRead(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view defaultValue) {
    if (const auto line = FindEntry(file, section, key)) {
        return std::string(Unquote(line->Value));
    }
    // Windows cuts trailing blanks off the default, so a default is never handed out padded.
    return std::string(TrimTrailing(defaultValue));
}

std::string ProfileWrite(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    LineScanner scanner(file, section);
    Line line;
    bool found = false;
    bool inSection = false;
    Line anchor; // the line after which a new key goes: the section's last entry, or its header
    while (scanner.Next(line, inSection)) {
        if (line.Kind == LineKind::Section) {
            if (inSection) {
                break;
            }
            if (!found && SameByCaseRule(line.Name, section)) {
                found = inSection = true;
                anchor = line;
            }
            continue;
        }
        if (!inSection || line.Kind != LineKind::Entry) {
            continue;
        }
        if (SameByCaseRule(line.Name, key)) {
            // The key keeps its spelling in the file; the line is written anew as the program
            // writes entries, without blanks around the equals sign.
            std::string out;
            out.reserve(file.size() + value.size() + 2);
            out.append(file.substr(0, line.Begin));
            out.append(EntryLine(line.Name, value));
            out.append(file.substr(line.Next));
            return out;
        }
        anchor = line;
    }

    std::string out;
    out.reserve(file.size() + section.size() + key.size() + value.size() + 8);
    if (found) {
        // Windows puts a new key after the last entry of its section, so blank lines and
        // comments that lead into the next section stay with it.
        out.append(file.substr(0, anchor.Next));
        if (!anchor.HasBreak()) {
            out.append(BreakToComplete(file.substr(0, anchor.Next)));
        }
        out.append(EntryLine(key, value));
        out.append(file.substr(anchor.Next));
        return out;
    }
    out.append(file);
    if (file.size() > scanner.TextBegin()) {
        out.append(BreakToComplete(file));
    }
    out.append("[").append(section).append("]").append(LineBreak);
    out.append(EntryLine(key, value));
    return out;
}

bool ProfileHolds(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value) {
    // As ProfileWrite writes the key's line anew.
    const auto line = FindEntry(file, section, key);
    return line &&
           file.substr(line->Begin, line->Next - line->Begin) == EntryLine(line->Name, value);
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
    SharedFileRead read;
    std::optional<std::string> host;
    // A file that is missing or cannot be read whole reads as an empty one: every key has its
    // default. Listing the sections or keys (a null section or key) is not part of this service;
    // such a call reads nothing and gets the default.
    if (section != nullptr && key != nullptr && fileName != nullptr) {
        host = DosToHostPath(fileName);
        if (!host || !LastRead().Read(*host, read)) {
            read.Bytes.clear();
            host.reset();
        }
        // The lease was for the read alone: while it is held, Wine's writer is refused.
        read.ReleaseLease();
    }
    const std::string value = ProfileRead(read.Bytes, section != nullptr ? section : "",
                                          key != nullptr ? key : "", fallback);
    if (host) {
        LastRead().Keep(*host, read);
    }
    // The caller takes a zero-terminated string, so a NUL inside a value ends it here; the value
    // read is then the one that a write of it stores.
    std::size_t length = std::min(value.find('\0'), value.size());
    length = std::min(length, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* fileName) {
    // Deleting a key or a section (a null value or key) is not part of this service.
    if (section == nullptr || key == nullptr || value == nullptr || fileName == nullptr) {
        return 0;
    }
    const auto host = DosToHostPath(fileName);
    if (!host) {
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    int checks = 0;
    for (int round = 0;; ++round) {
        if (round >= WriteRounds && std::chrono::steady_clock::now() - start > WritePatience) {
            return 0;
        }
        SharedFileRead read;
        // Only a missing file may be started afresh; one that exists but cannot be read whole
        // would otherwise be replaced by a file holding nothing but this entry.
        if (!LastRead().Read(*host, read) && (errno != ENOENT || read.File.Dir.Get() < 0)) {
            return 0;
        }
        const bool exists = read.File.Entry.Get() >= 0;
        ReplaceResult result = ReplaceResult::Ok;
        // The entry as it stands is written at every start: then only the checks are made, and
        // the file is neither copied in memory nor read again.
        if (exists && ProfileHolds(read.Bytes, section, key, value)) {
            read.ReleaseLease();
            result = ReplaceSharedFile(read, read.Bytes, true);
        } else {
            const std::string out = ProfileWrite(read.Bytes, section, key, value);
            // Not a failure: the file keeps what it held, a text that the editor still opens,
            // and one that the next start can still read.
            if ((read.Bytes.size() <= MaxTextFileSize && out.size() > MaxTextFileSize) ||
                out.size() > MaxWholeFileBytes) {
                return 1;
            }
            // The first rounds write as every other write does, synced before the exchange; a
            // file that changed during each of those syncs has a writer that keeps coming back,
            // and the later rounds cannot wait for a sync inside their short time.
            UniqueFd directory;
            result = ReplaceSharedFile(read, out, false, round < SyncedRounds,
                                       Deferred().Deferring() ? &directory : nullptr);
            if (directory.Get() >= 0) {
                Deferred().Add(std::move(directory));
            }
            // Wine's profile writer looks whether the file changed, then sets its key in what it
            // keeps and writes that back: a replace that falls between the look and the write is
            // written over with what Wine kept, and nothing on the file tells of it. So where
            // another program is at work on the file, the write looks again a moment later, and
            // a lost entry is written again.
            if (result == ReplaceResult::Ok && read.ChangedLately() && checks++ < EntryChecks) {
                std::this_thread::sleep_for(EntryCheckDelay);
                SharedFileRead now;
                const bool seen = ReadSharedFile(*host, now);
                now.ReleaseLease();
                if (seen && !ProfileHolds(now.Bytes, section, key, value)) {
                    continue;
                }
            }
        }
        if (result != ReplaceResult::Changed) {
            return result == ReplaceResult::Ok ? 1 : 0;
        }
    }
}

void DeferProfileSyncs() {
    Deferred().Defer();
}

void SyncProfileWrites() {
    Deferred().SyncAll();
}
