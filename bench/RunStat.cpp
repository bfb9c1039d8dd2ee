// qm-runstat PROGRAM ARGS...: runs the program and prints, on standard error,
// one line "wall=S cpu=S user=S sys=S maxrss_kib=N exit=N" for the child
// (wall seconds, CPU seconds, peak resident set). The benchmark script reads it.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    // The figures go to standard error, away from the program's own output; nowhere else to go.
    (void)std::fprintf(stderr, "usage: qm-runstat PROGRAM ARGS...\n");
    return 64;
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::perror("posix_spawnp");
    return 127;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double user = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  const double sys = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  (void)std::fprintf(stderr, "wall=%.3f cpu=%.3f user=%.3f sys=%.3f maxrss_kib=%ld exit=%d\n", wall, user + sys, user,
                     sys, usage.ru_maxrss, code);
  return code;
}
