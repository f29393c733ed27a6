/* Makes COUNT empty files FOLDER/IMG_nnnnnnn.jpg, the k-th last written (and accessed) at
 * 2024-01-05 09:03:07 UTC plus k times STEP seconds (default 1), so that each gets a name of its
 * own, and writes their paths to standard output, one a line. FOLDER must exist.
 *
 *   make_stamped_files FOLDER COUNT [STEP]
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: make_stamped_files FOLDER COUNT [STEP]\n");
    return 2;
  }
  const long count = strtol(argv[2], NULL, 10);
  const long step = argc == 4 ? strtol(argv[3], NULL, 10) : 1;
  const time_t first = 1704445387;
  char path[4096];
  for (long i = 0; i < count; ++i) {
    snprintf(path, sizeof path, "%s/IMG_%07ld.jpg", argv[1], i);
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const struct timespec stamps[2] = {{first + i * step, 0}, {first + i * step, 0}};
    if (fd < 0 || futimens(fd, stamps) != 0) {
      perror(path);
      return 1;
    }
    close(fd);
    puts(path);
  }
  return 0;
}
