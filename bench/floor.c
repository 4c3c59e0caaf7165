/* The floor: the least a native-messaging host can do. It reads frames (a
 * 4-byte little-endian length, then that many bytes, read into a small buffer
 * and dropped) and answers each with the fixed 37-byte reply
 * {"type":"success","payload":"v1"}. A frame whose first bytes hold
 * "open-ms-link" first runs "powershell" from PATH and waits for it, so the
 * launch figure has a floor too. It allocates nothing, decodes nothing and
 * ends at end of input. */
#define _GNU_SOURCE
#include <spawn.h>
#include <stdint.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static const char reply[] = "\x21\x00\x00\x00{\"type\":\"success\",\"payload\":\"v1\"}";

/* 1 when n bytes arrived, 0 at end of input. */
static int read_full(char *dst, size_t n) {
  while (n > 0) {
    ssize_t got = read(0, dst, n);
    if (got <= 0) return 0;
    dst += got;
    n -= (size_t)got;
  }
  return 1;
}

int main(void) {
  static char buffer[65536];
  unsigned char header[4];
  while (read_full((char *)header, 4)) {
    uint32_t left = (uint32_t)header[0] | (uint32_t)header[1] << 8 | (uint32_t)header[2] << 16 |
                    (uint32_t)header[3] << 24;
    int launch = 0, first = 1;
    while (left > 0) {
      size_t part = left < sizeof buffer ? left : sizeof buffer;
      if (!read_full(buffer, part)) return 1;
      if (first && memmem(buffer, part, "open-ms-link", 12) != NULL) launch = 1;
      first = 0;
      left -= (uint32_t)part;
    }
    if (launch) {
      char *argv[] = {"powershell", "Start-Process", NULL};
      pid_t pid;
      int status;
      if (posix_spawnp(&pid, "powershell", NULL, NULL, argv, environ) == 0) waitpid(pid, &status, 0);
    }
    if (write(1, reply, sizeof reply - 1) != (ssize_t)(sizeof reply - 1)) return 1;
  }
  return 0;
}
