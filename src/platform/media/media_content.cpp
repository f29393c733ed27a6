#include "platform/media/media_content.h"

#include <algorithm>
#include <iterator>

#include "platform/ffmpeg/video_container.h"

namespace velmora::media {

namespace {

// Major brands of pictures in ISO base media files, single or in sequences (HEIF's brands of
// ISO/IEC 23008-12, AVIF's), which libheif reads too; exiv2 reads their Exif.
constexpr std::string_view kHeifBrands[] = {"mif1", "mif2", "msf1", "heic", "heix", "heim",
                                            "heis", "hevc", "hevx", "hevm", "hevs", "avci",
                                            "avcs", "jpeg", "jpgs", "avif", "avis", "avio"};
// Canon's CR3 files, which exiv2 alone reads.
constexpr std::string_view kCanonRawBrand = "crx ";

}  // namespace

MediaContent ContentOf(std::string_view head) {
  if (ffmpeg::ContainerOf(head) == ffmpeg::VideoContainer::None) {
    return MediaContent::Picture;
  }
  // A file cut inside its brand is no picture exiv2 could read either; the video reader says it
  // is cut.
  const std::string_view brand = ffmpeg::MajorBrandOf(head);
  if (std::find(std::begin(kHeifBrands), std::end(kHeifBrands), brand) != std::end(kHeifBrands)) {
    return MediaContent::Heif;
  }
  return brand == kCanonRawBrand ? MediaContent::Picture : MediaContent::Video;
}

}  // namespace velmora::media
