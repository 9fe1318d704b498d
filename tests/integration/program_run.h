// `velmora run SCRIPT` in a child process, under the limits of a test: a file-size limit for a full disk (SIGXFSZ
// ignored, so that the write fails with EFBIG instead), another user for a folder the program may not write (root
// writes anywhere). The program's output comes back on a pipe, which the size limit leaves alone.
#pragma once

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ProgramLimits {
    rlim_t fileSize = 0;    // 0: no limit
    bool otherUser = false; // run as nobody when the test runs as root
};

struct ProgramRun {
    int status = -1; // the exit code; -1 when the program did not exit
    std::string output;
};

inline ProgramRun RunProgram(const std::filesystem::path& script, const ProgramLimits& limits) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {-1, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (limits.otherUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(120);
        if (limits.fileSize) {
            std::signal(SIGXFSZ, SIG_IGN); // kept across exec
            const rlimit size{limits.fileSize, limits.fileSize};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        setenv("VELMORA_MODULE", TIROVA_MODULE_PATH, 1);
        execl(VELMORA_PROGRAM, VELMORA_PROGRAM, "run", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}
