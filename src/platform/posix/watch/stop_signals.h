#pragma once

namespace velmora::posix {

// SIGINT and SIGTERM, taken over while this lives (one at a time in a process): either one asks
// the watch to end, which any thread can ask (Asked) and a wait on the descriptor of Readable()
// wakes for. The handlers restart the calls they interrupt, so the batch's own calls go on; the
// actions before are put back at the end.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool Asked() const;
  // A descriptor that is readable once a stop was asked for; -1 where none could be made (the
  // waits then look at Asked every so often).
  int Readable() const;
};

}  // namespace velmora::posix
