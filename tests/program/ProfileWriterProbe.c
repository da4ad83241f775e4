// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
//
// Another program of the suite as it keeps its settings in the shared settings file: through the
// profile functions only, as a Windows program does. It puts 300 keys of its own in [Other]
// (Key001=value 1 … Key300=value 300), then sets Key300 to "tick N" with a 2 ms pause after each
// write, N counting the rewrites, until it is told to stop.
//
//   ProfileWriterProbe.exe FILE CONTROL
//
// CONTROL is a directory that the test and this program share. While CONTROL\hold exists the
// program writes nothing: it waits between writes, with the file closed, until hold is gone, and
// once for each such pause it puts "ticks=N last=L failures=F error=E" into CONTROL\held (in one
// rename, so that a reader never sees half of it): the rewrites so far, the last tick that Wine
// said was written (0 for none), the profile writes that failed and the first failure's error
// code. When CONTROL\stop exists it reports the same way and ends.
#include <stdio.h>
#include <windows.h>

enum { Keys = 300, Interval = 2 };

static char controlDir[MAX_PATH];
static long ticks, lastWritten, failures;
static DWORD firstError;

static BOOL Write(const char* file, const char* key, const char* value) {
    if (WritePrivateProfileStringA("Other", key, value, file)) {
        return TRUE;
    }
    if (failures++ == 0) {
        firstError = GetLastError();
    }
    return FALSE;
}

static BOOL Exists(const char* name) {
    char path[MAX_PATH + 16];
    snprintf(path, sizeof path, "%s\\%s", controlDir, name);
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

static BOOL Report(void) {
    char part[MAX_PATH + 16], held[MAX_PATH + 16];
    snprintf(part, sizeof part, "%s\\held.part", controlDir);
    snprintf(held, sizeof held, "%s\\held", controlDir);
    FILE* out = fopen(part, "w");
    if (out == NULL) {
        return FALSE;
    }
    fprintf(out, "ticks=%ld last=%ld failures=%ld error=%lu\n", ticks, lastWritten, failures,
            firstError);
    fclose(out);
    return MoveFileExA(part, held, MOVEFILE_REPLACE_EXISTING);
}

int main(int argc, char** argv) {
    if (argc != 3 || snprintf(controlDir, sizeof controlDir, "%s", argv[2]) >= MAX_PATH) {
        fprintf(stderr, "usage: ProfileWriterProbe FILE CONTROL\n");
        return 2;
    }
    const char* file = argv[1];
    for (int k = 1; k <= Keys; ++k) {
        char key[16], value[32];
        snprintf(key, sizeof key, "Key%03d", k);
        snprintf(value, sizeof value, "value %d", k);
        Write(file, key, value);
    }
    BOOL reported = FALSE;
    while (!Exists("stop")) {
        if (Exists("hold")) {
            if (!reported && !Report()) {
                return 1;
            }
            reported = TRUE;
            Sleep(1);
            continue;
        }
        reported = FALSE;
        char value[32];
        snprintf(value, sizeof value, "tick %ld", ++ticks);
        if (Write(file, "Key300", value)) {
            lastWritten = ticks;
        }
        Sleep(Interval);
    }
    return Report() ? 0 : 1;
}
