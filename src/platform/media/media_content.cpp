#include "platform/media/media_content.h"

#include <algorithm>
#include <iterator>

namespace velmora::media {

namespace {

// Major brands of pictures in ISO base media files, single or in sequences (HEIF's brands of
// ISO/IEC 23008-12, AVIF's): exiv2 reads their Exif. CR3 files name Canon's "crx ".
constexpr std::string_view kPictureBrands[] = {
    "mif1", "mif2", "msf1", "heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
    "hevs", "avci", "avcs", "jpeg", "jpgs", "avif", "avis", "avio", "crx "};

// First atoms of a QuickTime movie written without "ftyp" (older cameras, QuickTime 6 and before).
constexpr std::string_view kQuickTimeAtoms[] = {"moov", "mdat", "wide", "free", "skip", "pnot"};

template <std::size_t N>
bool IsOneOf(std::string_view value, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

}  // namespace

MediaContent ContentOf(std::string_view head) {
  constexpr std::string_view kEbmlMagic = "\x1A\x45\xDF\xA3";
  if (head.substr(0, 4) == kEbmlMagic) {
    return MediaContent::Video;
  }
  if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "AVI ") {
    return MediaContent::Video;
  }
  if (head.size() < 8) {
    return MediaContent::Picture;
  }
  const std::string_view type = head.substr(4, 4);
  if (type == "ftyp") {
    // A file cut inside its brand is no picture exiv2 could read either; the video reader says
    // it is cut.
    return IsOneOf(head.substr(8, 4), kPictureBrands) ? MediaContent::Picture : MediaContent::Video;
  }
  return IsOneOf(type, kQuickTimeAtoms) ? MediaContent::Video : MediaContent::Picture;
}

}  // namespace velmora::media
