// Peak memory of one piece of work, measured from the outside: the work runs in a child process, whose peak resident
// size (VmHWM, reset at the start) beyond its resident size at the start is what the work needed, heap or not.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TirovaBench {

// Large blocks mapped and unmapped on their own, so that what one measured piece of work frees is not found
// resident by the next (the C library otherwise raises its threshold after the first large free).
inline void ReturnLargeBlocksToTheSystem() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

// A size from /proc/self/status ("VmRSS:", "VmHWM:") in bytes; -1 when it cannot be read.
inline long long StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0)
            return std::stoll(line.substr(std::strlen(key))) * 1024;
    return -1;
}

// Bytes of peak resident growth while `work` ran in a child process; -1 when it could not be measured.
template <class F> long long PeakResidentGrowth(F&& work) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        close(fds[0]);
        // The child starts with its parent's high-water mark: reset it to what is resident now.
        if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", refs);
            std::fclose(refs);
        }
        const long long before = StatusBytes("VmRSS:");
        work();
        const long long peak = StatusBytes("VmHWM:");
        const long long growth = before < 0 || peak < 0 ? -1 : peak - before;
        if (write(fds[1], &growth, sizeof growth) != sizeof growth)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long long growth = -1;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return growth;
}

} // namespace TirovaBench
