#pragma once

#include <cstdint>
#include <deque>

namespace velmora::cli {

// The rates of a run over its last few seconds, from the counts seen at moments of it: recent
// enough to follow a copy that slows down (a disk whose cache is full), long enough that one
// pause does not swing the time left.
class RateWindow {
 public:
  static constexpr double kSeconds = 5.0;

  struct Rates {
    double FilesPerSecond = 0;
    double BytesPerSecond = 0;
  };

  // The counts at seconds since the run began; moments come in order.
  void Add(double seconds, std::uint64_t files, std::uint64_t bytes);
  // Over the window's span; zero before two moments at least a tenth of a second apart.
  Rates Now() const;

 private:
  struct Moment {
    double Seconds;
    std::uint64_t Files;
    std::uint64_t Bytes;
  };
  std::deque<Moment> moments_;
};

}  // namespace velmora::cli
