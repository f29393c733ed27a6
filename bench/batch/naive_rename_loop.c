/* The yardstick of velmora-rename's speed: the system calls it needs for each file, in a plain
 * loop with nothing around them. Each path of LIST (one a line) is opened read-only, locked with
 * flock, its stamps read with statx on the descriptor, closed, and moved with renameat2 and
 * RENAME_NOREPLACE to its folder, its last-write stamp in local time as yyyymmddhhnnss, and its
 * extension; every call takes the whole path. Prints how many files it moved.
 *
 *   naive_rename_loop LIST
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: naive_rename_loop LIST\n");
    return 2;
  }
  FILE* list = fopen(argv[1], "r");
  if (list == NULL) {
    perror(argv[1]);
    return 2;
  }
  char* path = NULL;
  size_t capacity = 0;
  ssize_t length;
  unsigned long moved = 0;
  char target[8192];
  while ((length = getline(&path, &capacity, list)) > 0) {
    if (path[length - 1] == '\n') path[--length] = '\0';
    const int fd = open(path, O_RDONLY);
    if (fd < 0) continue;
    struct statx stamps;
    const int read = flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                     statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT,
                           STATX_TYPE | STATX_BTIME | STATX_MTIME | STATX_ATIME, &stamps) == 0;
    close(fd);
    if (!read) continue;
    const time_t seconds = (time_t)stamps.stx_mtime.tv_sec;
    struct tm local;
    localtime_r(&seconds, &local);
    const char* slash = strrchr(path, '/');
    const char* dot = strrchr(path, '.');
    const size_t folder = slash != NULL ? (size_t)(slash - path) + 1 : 0;
    if (dot == NULL || (slash != NULL && dot < slash) || folder + 64 + strlen(dot) > sizeof target)
      continue;
    memcpy(target, path, folder);
    const size_t name = strftime(target + folder, 64, "%Y%m%d%H%M%S", &local);
    strcpy(target + folder + name, dot);
    if (renameat2(AT_FDCWD, path, AT_FDCWD, target, RENAME_NOREPLACE) == 0) ++moved;
  }
  free(path);
  fclose(list);
  printf("%lu\n", moved);
  return 0;
}
