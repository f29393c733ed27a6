#pragma once

// Image files with the metadata a test asks for, written by exiv2 itself: the blank image it
// creates for a format, with Exif and XMP set key by key. Header only, like the other test files.

#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <iterator>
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

namespace detail {

inline std::string BigEndian(std::uint64_t value, int bytes) {
  std::string text;
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    text += static_cast<char>((value >> shift) & 0xFF);
  }
  return text;
}

inline std::string Box(const std::string& type, const std::string& payload) {
  return BigEndian(8 + payload.size(), 4) + type + payload;
}

// A box with the version and flags of ISO 14496-12's FullBox (both zero here, but infe's 2).
inline std::string FullBox(const std::string& type, int version, const std::string& payload) {
  return Box(type, BigEndian(static_cast<std::uint64_t>(version), 1) + BigEndian(0, 3) + payload);
}

inline std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
  }
  return ~crc;
}

// The TIFF block that exiv2 encodes from the Exif keys given.
inline std::string TiffBlock(const Metadata& exifKeys) {
  Exiv2::ExifData exif;
  for (const auto& [key, value] : exifKeys) {
    exif[key] = value;
  }
  Exiv2::Blob tiff;
  Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, exif);
  return std::string(tiff.begin(), tiff.end());
}

}  // namespace detail

// A PNG that carries its Exif in an eXIf chunk, as PNG 1.5 and cameras write it (exiv2's own
// writer puts it in a text chunk instead): exiv2's blank PNG with the chunk after its IHDR.
inline void MakePngWithExifChunk(const std::string& path, const Metadata& exifKeys) {
  MakePhoto(path, PhotoFormat::Png, {});
  std::string png;
  {
    std::ifstream in(path, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string chunk = "eXIf" + detail::TiffBlock(exifKeys);
  const std::string eXIf =
      detail::BigEndian(chunk.size() - 4, 4) + chunk + detail::BigEndian(detail::Crc32(chunk), 4);
  constexpr std::size_t kAfterIhdr = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC
  std::ofstream out(path, std::ios::binary);
  out << png.substr(0, kAfterIhdr) << eXIf << png.substr(kAfterIhdr);
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

// The smallest HEIF file that carries an Exif block as HEIF stores one: an item of type "Exif"
// (item 1, the primary) whose data, found through iloc in mdat, is the offset of the TIFF header,
// "Exif\0\0" and the TIFF block that exiv2 encodes from the Exif keys given. There is no
// picture in it; a reader of the metadata does not look for one.
inline void MakeHeif(const std::string& path, const Metadata& exifKeys) {
  using detail::BigEndian;
  using detail::Box;
  using detail::FullBox;
  const std::string item =
      BigEndian(6, 4) + std::string("Exif\0\0", 6) + detail::TiffBlock(exifKeys);

  const std::string ftyp = Box("ftyp", "heic" + BigEndian(0, 4) + "mif1heic");
  const std::string hdlr =
      FullBox("hdlr", 0, BigEndian(0, 4) + "pict" + std::string(12, '\0') + std::string(1, '\0'));
  const std::string pitm = FullBox("pitm", 0, BigEndian(1, 2));
  const std::string infe =
      FullBox("infe", 2, BigEndian(1, 2) + BigEndian(0, 2) + "Exif" + std::string(1, '\0'));
  const std::string iinf = FullBox("iinf", 0, BigEndian(1, 2) + infe);
  // iloc version 0: 4-byte offsets and lengths, no base offset, one item of one extent.
  const auto iloc = [&](std::uint64_t offset) {
    return FullBox("iloc", 0,
                   BigEndian(0x44, 1) + BigEndian(0, 1) + BigEndian(1, 2) + BigEndian(1, 2) +
                       BigEndian(0, 2) + BigEndian(1, 2) + BigEndian(offset, 4) +
                       BigEndian(item.size(), 4));
  };
  const std::size_t metaSize = FullBox("meta", 0, hdlr + pitm + iinf + iloc(0)).size();
  const std::string meta =
      FullBox("meta", 0, hdlr + pitm + iinf + iloc(ftyp.size() + metaSize + 8));
  const std::string file = ftyp + meta + Box("mdat", item);
  std::ofstream out(path, std::ios::binary);
  out << file;
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace velmora::testing
