#include "cli/progress_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace velmora::cli {

namespace {

constexpr std::string_view kPrefix = "velmora-rename: ";
constexpr const char* kByteUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
constexpr int kLargestUnit = 4;
// A time left past this is no estimate a user can act on.
constexpr double kLongestLeft = 100.0 * 3600;

// value with one digit after the point, in the C locale's way whatever the process's.
std::string Tenths(double value) {
  char digits[32];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
  return error == std::errc() ? std::string(digits, end) : std::string("?");
}

int UnitFor(std::uint64_t scale) {
  int unit = 0;
  while (unit < kLargestUnit && scale >= (std::uint64_t{1} << (10 * (unit + 1)))) {
    ++unit;
  }
  return unit;
}

std::string RateText(double bytesPerSecond) {
  const auto rate = static_cast<std::uint64_t>(bytesPerSecond);
  return BytesIn(rate, rate) + ' ' + ByteUnitFor(rate) + "/s";
}

std::string FilesRateText(double filesPerSecond) {
  return (filesPerSecond >= 10 ? std::to_string(std::llround(filesPerSecond))
                               : Tenths(filesPerSecond)) +
         " files/s";
}

// The seconds left of the work at the rates of the last seconds: by the bytes where they are
// what takes the time, else by the files; negative where it cannot be told.
double SecondsLeft(const ProgressSnapshot& now, std::uint64_t bytes,
                   const RateWindow::Rates& rates) {
  if (now.BytesKnown && bytes > now.BytesDone && rates.BytesPerSecond > 0) {
    return static_cast<double>(bytes - now.BytesDone) / rates.BytesPerSecond;
  }
  if (now.Files > now.FilesDone && rates.FilesPerSecond > 0) {
    return static_cast<double>(now.Files - now.FilesDone) / rates.FilesPerSecond;
  }
  return -1;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) {
      text += ", ";
    }
    text += part;
  }
  // Too wide for the line: the program's name goes first, then the end.
  if (kPrefix.size() + text.size() > kWidestProgress) {
    return text.substr(0, kWidestProgress);
  }
  return std::string(kPrefix) + text;
}

}  // namespace

std::string DurationText(double seconds, bool tenths) {
  if (tenths && seconds < 59.95) {
    return Tenths(seconds) + " s";
  }
  const long long whole = std::llround(seconds);
  const long long hours = whole / 3600;
  const long long minutes = whole / 60 % 60;
  const long long rest = whole % 60;
  // Appended piece by piece: a text put before a number's (as "0" + std::to_string) makes
  // GCC 12 warn of an overlap at -O3 that cannot happen.
  std::string text;
  if (hours > 0) {
    text += std::to_string(hours);
    text += minutes < 10 ? ":0" : ":";
  }
  text += std::to_string(minutes);
  text += rest < 10 ? ":0" : ":";
  text += std::to_string(rest);
  return text;
}

const char* ByteUnitFor(std::uint64_t scale) {
  return kByteUnits[UnitFor(scale)];
}

std::string BytesIn(std::uint64_t bytes, std::uint64_t scale) {
  const int unit = UnitFor(scale);
  if (unit == 0) {
    return std::to_string(bytes);
  }
  return Tenths(static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << (10 * unit)));
}

std::string ProgressLineText(const ProgressSnapshot& now, const RateWindow::Rates& rates,
                             double syncSeconds) {
  switch (now.Stage) {
    case RunStage::Listing:
      return Joined({std::to_string(now.Files) + " files found"});
    case RunStage::Sizing:
      return Joined({"sizing the files to copy: " + std::to_string(now.FilesDone) + " of " +
                     std::to_string(now.Files)});
    case RunStage::Working:
      break;
  }
  std::vector<std::string> parts;
  parts.push_back(std::to_string(now.FilesDone) + " of " + std::to_string(now.Files) + " files");
  // A sidecar no one counted on is copied before the bytes to copy take it in.
  const std::uint64_t bytes = std::max(now.Bytes, now.BytesDone);
  const bool showsBytes = (now.BytesKnown && bytes > 0) || now.BytesDone > 0;
  if (showsBytes && now.BytesKnown) {
    parts.push_back(BytesIn(now.BytesDone, bytes) + " of " + BytesIn(bytes, bytes) + ' ' +
                    ByteUnitFor(bytes));
  } else if (showsBytes) {
    parts.push_back(BytesIn(now.BytesDone, now.BytesDone) + ' ' + ByteUnitFor(now.BytesDone) +
                    " copied");
  }
  if (now.Syncing) {
    parts.push_back("syncing to disk, " + DurationText(syncSeconds, false));
    return Joined(parts);
  }
  if (showsBytes && rates.BytesPerSecond > 0) {
    parts.push_back(RateText(rates.BytesPerSecond));
  } else if (rates.FilesPerSecond > 0) {
    parts.push_back(FilesRateText(rates.FilesPerSecond));
  }
  const double left = SecondsLeft(now, bytes, rates);
  if (left >= 0 && left < kLongestLeft) {
    parts.push_back(DurationText(left, false) + " left");
  }
  return Joined(parts);
}

std::string RunTookText(bool undo, double seconds, std::uint64_t bytesCopied) {
  std::string text(kPrefix);
  text += undo ? "the undo took " : "the run took ";
  text += DurationText(seconds, true);
  if (bytesCopied > 0) {
    text += "; " + BytesIn(bytesCopied, bytesCopied) + ' ' + ByteUnitFor(bytesCopied) +
            " copied at " + RateText(static_cast<double>(bytesCopied) / std::max(seconds, 0.001));
  }
  return text;
}

}  // namespace velmora::cli
