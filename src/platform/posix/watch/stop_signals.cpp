#include "platform/posix/watch/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace velmora::posix {

namespace {

// Written by the handler, on whatever thread the signal lands, and read by every thread: a
// lock-free atomic, as a handler may touch nothing else.
std::atomic<int> gAsked{0};
static_assert(std::atomic<int>::is_always_lock_free);
int gReadEnd = -1;
std::atomic<int> gWriteEnd{-1};
struct sigaction gBefore[2] = {};
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void AskStop(int) {
  const int saved = errno;
  gAsked.store(1);
  if (const int end = gWriteEnd.load(); end >= 0) {
    const char byte = 's';
    [[maybe_unused]] const ssize_t written = ::write(end, &byte, 1);
  }
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  gAsked.store(0);
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    gReadEnd = ends[0];
    gWriteEnd.store(ends[1]);
  }
  struct sigaction action {};
  action.sa_handler = AskStop;
  action.sa_flags = SA_RESTART;
  ::sigemptyset(&action.sa_mask);
  for (int index = 0; index < 2; ++index) {
    ::sigaction(kSignals[index], &action, &gBefore[index]);
  }
}

StopSignals::~StopSignals() {
  for (int index = 0; index < 2; ++index) {
    ::sigaction(kSignals[index], &gBefore[index], nullptr);
  }
  // A handler under way on another thread sees the end gone before it is closed.
  if (const int end = gWriteEnd.exchange(-1); end >= 0) {
    ::close(end);
  }
  if (gReadEnd >= 0) {
    ::close(gReadEnd);
    gReadEnd = -1;
  }
}

bool StopSignals::Asked() const {
  return gAsked.load() != 0;
}

int StopSignals::Readable() const {
  return gReadEnd;
}

}  // namespace velmora::posix
