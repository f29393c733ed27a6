// Renames N files on tmpfs through the batch and, in the same run, through a plain loop of the
// same system calls (open, flock, statx, close, renameat2, with localtime_r and strftime for the
// name), and prints the ratio batch/loop and the peak memory of each N. Each N runs in a child
// process of its own, so its peak memory is its own.
//
//   rename_batch_bench [FOLDER] [N...]     (default: /dev/shm, 1000 10000 100000)

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/batch/rename_batch.h"
#include "platform/posix/services/posix_file_services.h"

namespace {

// Each N is timed this many times, and only the fastest run of each side counts, so one slow run
// does not set the result.
constexpr int kRepetitions = 3;
constexpr std::int64_t kFirstStamp = 1704445387;  // 2024-01-05 09:03:07 UTC

// Creates folder, with no error if it already exists, and count empty files in it, opened with
// O_EXCL so that any file left from an earlier run ends the program with status 1. Both stamps of
// file i are kFirstStamp + i seconds. The paths are returned in the order the files were made.
std::vector<std::string> MakeFiles(const std::string& folder, std::size_t count) {
  std::filesystem::create_directory(folder);
  std::vector<std::string> paths;
  paths.reserve(count);
  char name[32];
  for (std::size_t i = 0; i < count; ++i) {
    // The number is padded to seven digits, e.g. i = 42 gives /img0000042.jpg; past 9999999 it
    // just grows, and 32 bytes still hold it.
    std::snprintf(name, sizeof name, "/img%07zu.jpg", i);
    std::string path = folder + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    // One second apart, so that every file gets a name of its own.
    const struct timespec stamps[2] = {
        {static_cast<time_t>(kFirstStamp + static_cast<std::int64_t>(i)), 0},
        {static_cast<time_t>(kFirstStamp + static_cast<std::int64_t>(i)), 0}};
    if (fd < 0 || ::futimens(fd, stamps) != 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    ::close(fd);
    paths.push_back(std::move(path));
  }
  return paths;
}

// The same work as the batch does for each file, written out plainly.
std::size_t PlainLoop(const std::vector<std::string>& paths) {
  std::size_t renamed = 0;
  char name[64];
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    struct statx stamps {};
    const bool read = ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT,
                              STATX_TYPE | STATX_BTIME | STATX_MTIME | STATX_ATIME, &stamps) == 0;
    ::close(fd);
    if (!read) {
      continue;
    }
    // Only the last-write second is used. Under TZ=UTC the file stamped kFirstStamp gets
    // 20240105090307.jpg.
    const std::time_t seconds = static_cast<std::time_t>(stamps.stx_mtime.tv_sec);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // substr(0, slash + 1) keeps the folder with its trailing slash, so only the name changes.
    const std::size_t slash = path.rfind('/');
    // The extension is the literal .jpg, which every file MakeFiles makes carries. strftime
    // returns the length without the terminator: 14 digits plus 4, so 18.
    const std::size_t length = std::strftime(name, sizeof name, "%Y%m%d%H%M%S.jpg", &local);
    const std::string target = path.substr(0, slash + 1) + std::string(name, length);
    // With RENAME_NOREPLACE a clash fails instead of overwriting, so a duplicate stamp shows as a
    // short count and Seconds exits.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      ++renamed;
    }
  }
  return renamed;
}

// Builds a naming context from default regional formats, the system locale and no era texts, then
// runs the batch over paths with default settings and the POSIX file services. Seconds checks its
// renamed count just as it checks the loop's.
std::size_t Batch(const std::vector<std::string>& paths) {
  velmora::RegionalFormats formats;
  velmora::SystemLocale locale;
  velmora::NoEraTextService eras;
  const velmora::NamingContext naming{formats, locale, eras};
  velmora::posix::PosixFileServices files;
  velmora::VectorBatchList list(paths);
  const velmora::BatchSummary summary = velmora::RunRenameBatch(
      list, velmora::BatchSettings{}, files, naming, velmora::kPosixPathSyntax, nullptr);
  return summary.Renamed;
}

// Times one call of work on the steady clock. If the count it renamed differs from expected, it
// exits with status 1, so a side that skipped files can never look fast.
template <typename Work>
double Seconds(Work&& work, std::size_t expected) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t renamed = work();
  const auto end = std::chrono::steady_clock::now();
  if (renamed != expected) {
    std::fprintf(stderr, "renamed %zu of %zu files\n", renamed, expected);
    std::exit(1);
  }
  return std::chrono::duration<double>(end - start).count();
}

// Works in base/velmora-bench-PID so that no two processes share a folder. Each repetition makes
// fresh loop and batch folders, times both sides, keeps each side's minimum and removes the
// folders. ru_maxrss is read after every repetition, so it is this child's peak, which is why main
// forks for each count.
void RunOne(const std::string& base, std::size_t count) {
  const std::string root = base + "/velmora-bench-" + std::to_string(::getpid());
  std::filesystem::create_directory(root);
  // Starts far above any real time, so the first std::min always takes the measured value.
  double bestLoop = 1e300;
  double bestBatch = 1e300;
  for (int rep = 0; rep < kRepetitions; ++rep) {
    const std::vector<std::string> loopPaths = MakeFiles(root + "/loop", count);
    // Both sets are made before either side is timed, so creating files never falls inside a
    // timing.
    const std::vector<std::string> batchPaths = MakeFiles(root + "/batch", count);
    // Alternate which goes first, so neither always finds the caches warm.
    if (rep % 2 == 0) {
      bestLoop = std::min(bestLoop, Seconds([&] { return PlainLoop(loopPaths); }, count));
      bestBatch = std::min(bestBatch, Seconds([&] { return Batch(batchPaths); }, count));
    } else {
      bestBatch = std::min(bestBatch, Seconds([&] { return Batch(batchPaths); }, count));
      bestLoop = std::min(bestLoop, Seconds([&] { return PlainLoop(loopPaths); }, count));
    }
    std::filesystem::remove_all(root + "/loop");
    std::filesystem::remove_all(root + "/batch");
  }
  std::filesystem::remove_all(root);
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  // A ratio below 1 means the batch was faster. Per-file microseconds are seconds × 1e6 / count,
  // and ru_maxrss is in KiB on Linux.
  std::printf(
      "%8zu files  loop %9.2f ms (%6.2f us/file)  batch %9.2f ms (%6.2f us/file)  "
      "ratio %.3f  peak RSS %7ld KiB\n",
      count, bestLoop * 1e3, bestLoop * 1e6 / static_cast<double>(count), bestBatch * 1e3,
      bestBatch * 1e6 / static_cast<double>(count), bestBatch / bestLoop, usage.ru_maxrss);
  // Flushed here because the child leaves through _Exit, which does not flush stdio buffers.
  std::fflush(stdout);
}

}  // namespace

// An argument that parses wholly as an unsigned number is a count; any other replaces the folder,
// and the last such wins. So "rename_batch_bench /tmp 500" runs 500 files in /tmp.
int main(int argc, char** argv) {
  std::string base = "/dev/shm";
  std::vector<std::size_t> counts;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(argv[i], &end, 10);
    if (end != argv[i] && *end == '\0') {
      counts.push_back(static_cast<std::size_t>(value));
    } else {
      base = argv[i];
    }
  }
  if (counts.empty()) {
    counts = {1'000, 10'000, 100'000};
  }
  struct statfs info {};
  // This only chooses the "(tmpfs)" or "(not tmpfs)" label; the runs go ahead either way.
  const bool tmpfs = ::statfs(base.c_str(), &info) == 0 && info.f_type == 0x01021994;
  std::printf("rename batch against a plain loop of the same calls, in %s%s; best of %d\n",
              base.c_str(), tmpfs ? " (tmpfs)" : " (not tmpfs)", kRepetitions);
  for (const std::size_t count : counts) {
    // Flushed before fork, so the child does not inherit the parent's buffered output and print it
    // again.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
      RunOne(base, count);
      std::_Exit(0);
    }
    int status = 0;
    // A failed fork, a failed wait, a child ended by a signal or a non-zero exit (e.g. a short
    // rename count) all stop the benchmark with status 1.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "the run of %zu files failed\n", count);
      return 1;
    }
  }
  return 0;
}
