#include "core/batch/media_kind.h"

#include <cstddef>

namespace velmora {

namespace {

constexpr std::string_view kVideoExtensions[] = {
    "3g2", "3gp", "avi", "m2ts", "m4v", "mkv", "mov", "mp4", "mpg", "mts", "webm", "wmv",
};

constexpr std::string_view kMediaExtensions[] = {
    // Pictures: JPEG, HEIF and AVIF, PNG, TIFF, WebP, and the raws that exiv2 reads.
    "JPG", "JPEG", "HEIC", "HEIF", "AVIF", "PNG", "TIF", "TIFF", "WEBP", "DNG", "CR2", "CR3", "NEF",
    "NRW", "ARW", "RAF", "ORF", "RW2", "PEF", "SRW",
    // Videos: QuickTime and MP4, Matroska and WebM, AVI, and a camcorder's MPEG transport stream.
    "MOV", "MP4", "M4V", "3GP", "MKV", "WEBM", "AVI", "MTS", "M2TS"};

// ASCII only: the C locale's tolower, without asking the locale.
char Lower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::span<const std::string_view> MediaExtensions() {
  return kMediaExtensions;
}

bool IsMediaExtension(std::string_view extension) {
  for (const std::string_view media : kMediaExtensions) {
    if (EqualIgnoringAsciiCase(extension, media)) {
      return true;
    }
  }
  return false;
}

bool IsVideoExtension(std::string_view extensionPart) {
  if (extensionPart.empty() || extensionPart.front() != '.') {
    return false;
  }
  const std::string_view extension = extensionPart.substr(1);
  for (const std::string_view video : kVideoExtensions) {
    if (EqualIgnoringAsciiCase(extension, video)) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora
