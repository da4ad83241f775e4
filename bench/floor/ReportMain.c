// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
/* The child of the launch figures: as soon as its main() runs it writes the CLOCK_MONOTONIC time
 * to the FIFO named by LORVANE_REPORT_FIFO, and ends. Plain C, so that the loader has nothing
 * but libc to map and the figure is the launcher's, not the child's. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fifo = getenv("LORVANE_REPORT_FIFO");
    if (fifo == NULL) {
        return 1;
    }
    const int fd = open(fifo, O_WRONLY);
    if (fd < 0) {
        return 1;
    }
    dprintf(fd, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    close(fd);
    return 0;
}
