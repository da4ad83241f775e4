// Lorvane — the suite's main menu.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program works in DOS names: Windows-1251 bytes, the backslash as the only separator, a
// drive letter with its colon. The host's root "/" is drive Z:, the convention of Unix hosts of
// Windows programs, so /home/ann/lorvane/ is Z:\home\ann\lorvane\.

// Turns a full DOS name into a host path (UTF-8). Z: (either case) becomes "/". Each component
// takes the host entry of exactly that name, else the first entry that matches it by the
// system's upper-case rule on the Windows-1251 forms, else the component as written (for
// creation). Empty components and "." stay as they are; ".." is kept for the host to resolve.
// Empty when the name has no drive Z:, is relative, or holds a NUL byte: such a name names
// nothing on this host.
std::optional<std::string> DosToHostPath(std::string_view dosName);

// Turns an absolute host path (UTF-8) into a DOS name. Empty when a component holds a character
// that Windows-1251 cannot spell, a backslash, or is not valid UTF-8.
std::optional<std::string> HostToDosPath(std::string_view hostPath);
