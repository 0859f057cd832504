// Peak memory probe: runs a program as its own child and writes the child's peak
// resident memory in kilobytes to a file. A child's peak counts what its process
// held before it ran the program, so a test that forks itself would add its own
// memory; this probe is small and unsanitized, so the figure is the program's.
//
// Usage: qvex_peak_memory FIGURE-FILE PROGRAM [ARGUMENTS...]; exits with the
// program's exit code, 127 when it could not be run.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qvex_peak_memory FIGURE-FILE PROGRAM [ARGUMENTS...]\n");
        return 127;
    }
    const pid_t child = fork();
    if (child < 0) return 127;
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t waited;
    while ((waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {}
    if (waited != child) return 127;
    std::FILE* figure = std::fopen(argv[1], "w");
    if (figure == nullptr) return 127;
    std::fprintf(figure, "%ld\n", usage.ru_maxrss);
    if (std::fclose(figure) != 0) return 127;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
