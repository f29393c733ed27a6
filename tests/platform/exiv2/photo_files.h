#pragma once

// Image files with the metadata a test asks for, written by exiv2 itself: the blank image it
// creates for a format, with Exif and XMP set key by key. Header only, like the other test files.

#include <exiv2/exiv2.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testing {

enum class PhotoFormat { Jpeg, Png };

using Metadata = std::vector<std::pair<std::string, std::string>>;  // key, value

// An image at path holding metadata; keys beginning with "Xmp." go to the XMP packet, the
// others to Exif.
inline void MakePhoto(const std::string& path, PhotoFormat format, const Metadata& metadata) {
  const int type = format == PhotoFormat::Jpeg ? Exiv2::ImageType::jpeg : Exiv2::ImageType::png;
  try {
    // exiv2 0.27 hands its objects over in std::auto_ptr, which C++17 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(type, path);
#pragma GCC diagnostic pop
    for (const auto& [key, value] : metadata) {
      if (key.rfind("Xmp.", 0) == 0) {
        image->xmpData()[key] = value;
      } else {
        image->exifData()[key] = value;
      }
    }
    image->writeMetadata();
  } catch (const Exiv2::AnyError& error) {
    throw std::runtime_error("cannot make " + path + ": " + error.what());
  }
}

inline void MakeJpeg(const std::string& path, const Metadata& metadata) {
  MakePhoto(path, PhotoFormat::Jpeg, metadata);
}

}  // namespace velmora::testing
