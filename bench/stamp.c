/* Marks a moment for the extension benchmark (bench/extension.py): appends
 * "NAME NANOSECONDS\n" to the file DOCBRIDGE_BENCH_STAMPS names, the time it
 * started on CLOCK_MONOTONIC (the clock of Python's time.monotonic). Built as
 * the stand-in PowerShell it then exits at once; built with -DNEXT=\"FILE\"
 * it goes in front of the host and runs FILE from its own folder, with its
 * own arguments, so the stamp is when the browser started the host. */
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
  (void)argc;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char *stamps = getenv("DOCBRIDGE_BENCH_STAMPS");
  if (stamps != NULL) {
    int fd = open(stamps, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char line[64];
      int length = snprintf(line, sizeof line, "%s %lld\n", NAME, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
      /* One short write to a file opened for appending: lines of processes
       * running at once do not mix. */
      if (write(fd, line, (size_t)length) != length) return 1;
      close(fd);
    }
  }
#ifdef NEXT
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - sizeof NEXT - 1);
  if (length <= 0) return 127;
  path[length] = '\0';
  strcpy(strrchr(path, '/') + 1, NEXT);
  argv[0] = path;
  execv(path, argv);
  return 127;
#else
  (void)argv;
  return 0;
#endif
}
