#include "platform/posix/services/open_ahead.h"

#include <utility>

namespace velmora::posix {

OpenAhead::OpenAhead(const BatchList& list, std::size_t depth, DatesAhead dates)
    : ring_(list, depth), readers_(ring_, std::move(dates)) {
  ring_.Start(readers_.Active() ? &readers_ : nullptr);
  if (readers_.Active()) {
    readers_.Start();
  }
}

OpenAhead::~OpenAhead() {
  Stop();
}

void OpenAhead::Stop() {
  // The thread first, then the readers: a reader at a date finishes it, and its descriptor stays
  // open until then.
  ring_.RequestStop();
  ring_.JoinThread();
  readers_.Join();
  ring_.CloseLeft();
}

}  // namespace velmora::posix
