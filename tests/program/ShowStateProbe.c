// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
//
// A Windows program for the Wine test: it writes what it was started with (the show state from
// both places Windows hands it over, its current directory, its own file name and its command
// line) into the file that SHOW_STATE_REPORT names, and ends. The report appears in one rename,
// so a reader never sees half of it.
#include <stdio.h>
#include <windows.h>

static void Line(FILE* out, const wchar_t* text) {
    char utf8[4 * MAX_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL) == 0) {
        utf8[0] = '\0';
    }
    fprintf(out, "%s\n", utf8);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    (void)instance;
    (void)previous;
    wchar_t report[MAX_PATH], partial[MAX_PATH + 8], directory[MAX_PATH], module[MAX_PATH];
    if (GetEnvironmentVariableW(L"SHOW_STATE_REPORT", report, MAX_PATH) == 0) {
        return 1;
    }
    swprintf(partial, MAX_PATH + 8, L"%ls.part", report);
    STARTUPINFOW startup;
    GetStartupInfoW(&startup);
    GetCurrentDirectoryW(MAX_PATH, directory);
    GetModuleFileNameW(NULL, module, MAX_PATH);
    FILE* out = _wfopen(partial, L"w");
    if (out == NULL) {
        return 1;
    }
    fprintf(out, "nCmdShow=%d\n", showCommand);
    fprintf(out, "wShowWindow=%d\n",
            (startup.dwFlags & STARTF_USESHOWWINDOW) ? (int)startup.wShowWindow : -1);
    Line(out, directory);
    Line(out, module);
    fprintf(out, "arguments=%s\n", commandLine);
    fclose(out);
    return MoveFileExW(partial, report, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
