/*
 * Tells a video's container from its first bytes and names the libavformat demuxer for it.
 * ContainerOf's result goes to DemuxerOf, and MajorBrandOf reads the brand of a head ContainerOf
 * took for QuickTime.
 */
#include "platform/ffmpeg/video_container.h"

#include <algorithm>
#include <iterator>

namespace velmora::ffmpeg {

namespace {

// First atoms of a QuickTime movie written without "ftyp" (older cameras, QuickTime 6 and before).
constexpr std::string_view kQuickTimeAtoms[] = {"moov", "mdat", "wide", "free", "skip", "pnot"};

constexpr std::string_view kEbmlMagic = "\x1A\x45\xDF\xA3";

}  // namespace

VideoContainer ContainerOf(std::string_view head) {
  // For a head under four bytes, substr gives fewer bytes and can never match, so no size check is
  // needed.
  if (head.substr(0, 4) == kEbmlMagic) {
    return VideoContainer::Matroska;
  }
  if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "AVI ") {
    return VideoContainer::Avi;
  }
  // A head of exactly 8 bytes with type "ftyp" still counts as QuickTime, though MajorBrandOf
  // gives it no brand.
  if (head.size() < 8) {
    return VideoContainer::None;
  }
  const std::string_view type = head.substr(4, 4);
  if (type == "ftyp" || std::find(std::begin(kQuickTimeAtoms), std::end(kQuickTimeAtoms), type) !=
                            std::end(kQuickTimeAtoms)) {
    return VideoContainer::QuickTime;
  }
  return VideoContainer::None;
}

std::string_view MajorBrandOf(std::string_view head) {
  if (head.size() < 12 || head.substr(4, 4) != "ftyp") {
    return {};
  }
  return head.substr(8, 4);
}

const char* DemuxerOf(VideoContainer container) {
  switch (container) {
    case VideoContainer::QuickTime:
      return "mov";
    case VideoContainer::Matroska:
      return "matroska";
    case VideoContainer::Avi:
      return "avi";
    case VideoContainer::None:
      break;
  }
  return nullptr;
}

}  // namespace velmora::ffmpeg
