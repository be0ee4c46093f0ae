// Runs one program and writes its exit status, wall time and peak resident size to a file:
//
//     stashfolio_peak_run RESULT_FILE PROGRAM [ARGUMENT...]
//
// Linux counts into a child's peak resident size the pages of the process it was forked
// from, up to the moment it calls exec, so a child of a large benchmark script reports the
// script's size. This launcher is small, forks and at once execs the program, and takes the
// program's own figures from wait4. Standard input, output and error pass through unchanged.
// The result line: "STATUS SECONDS PEAK_KIB", STATUS as the shell gives it (128 + signal).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: stashfolio_peak_run RESULT_FILE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 2;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::FILE* result = std::fopen(argv[1], "w");
    if (!result) {
        std::perror(argv[1]);
        return 2;
    }
    std::fprintf(result, "%d %.6f %ld\n", code, elapsed.count(), usage.ru_maxrss);
    return std::fclose(result) == 0 ? 0 : 2;
}
