#include "platform/media/media_content.h"

#include <algorithm>
#include <iterator>

#include "platform/ffmpeg/video_container.h"

namespace velmora::media {

namespace {

// Major brands of pictures in ISO base media files, single or in sequences (HEIF's brands of
// ISO/IEC 23008-12, AVIF's): exiv2 reads their Exif. CR3 files name Canon's "crx ".
constexpr std::string_view kPictureBrands[] = {
    "mif1", "mif2", "msf1", "heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
    "hevs", "avci", "avcs", "jpeg", "jpgs", "avif", "avis", "avio", "crx "};

}  // namespace

MediaContent ContentOf(std::string_view head) {
  if (ffmpeg::ContainerOf(head) == ffmpeg::VideoContainer::None) {
    return MediaContent::Picture;
  }
  // A file cut inside its brand is no picture exiv2 could read either; the video reader says it
  // is cut.
  const std::string_view brand = ffmpeg::MajorBrandOf(head);
  return std::find(std::begin(kPictureBrands), std::end(kPictureBrands), brand) !=
                 std::end(kPictureBrands)
             ? MediaContent::Picture
             : MediaContent::Video;
}

}  // namespace velmora::media
