#include "platform/exiv2/exiv2_photo_date_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <exiv2/exiv2.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exiv2/date_taken_text.h"
#include "platform/posix/unique_descriptor.h"

namespace velmora {

namespace {

constexpr char kNoDate[] = "no date taken in its metadata";
constexpr char kNotRegular[] = "not a regular file";
constexpr char kNotAnImage[] = "not an image of a format exiv2 reads";
constexpr char kUnreadable[] = "its metadata cannot be read";

std::string SystemText(int errorNumber) {
  char buffer[256] = {};
  return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

void DiscardLogMessage(int, const char*) {}

// Files up to this size are read whole; a JPEG's metadata lies in its first 128 KiB or so.
constexpr off_t kReadWhole = off_t{1} << 20;

// Reads up to size bytes from the start of the file open as descriptor into buffer, fewer when it
// has shrunk since; the descriptor's offset stays where it was. False on a read error, with errno
// set.
bool ReadWhole(int descriptor, std::size_t size, std::vector<Exiv2::byte>& buffer) {
  buffer.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        ::pread(descriptor, buffer.data() + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  buffer.resize(done);
  return true;
}

std::string Quoted(std::string_view text) {
  // Built by appending: GCC 12 at -O3 sees a false overlap in "'" + std::string (-Wrestrict).
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

// The text of a metadatum, or nothing when the file does not hold it.
template <typename Data, typename Key>
std::optional<std::string> TextOf(Data& data, const Key& key) {
  const auto found = data.findKey(key);
  if (found == data.end()) {
    return std::nullopt;
  }
  return found->toString();
}

}  // namespace

struct Exiv2PhotoDateService::Keys {
  Exiv2::ExifKey DateTimeOriginal{"Exif.Photo.DateTimeOriginal"};
  Exiv2::ExifKey SubSecTimeOriginal{"Exif.Photo.SubSecTimeOriginal"};
  Exiv2::XmpKey XmpDateTimeOriginal{"Xmp.exif.DateTimeOriginal"};
};

Exiv2PhotoDateService::Exiv2PhotoDateService() {
  // exiv2 writes its warnings about broken files to standard error by itself; the command
  // reports each file once, in its own words.
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  Exiv2::LogMsg::setHandler(DiscardLogMessage);
  // The XMP toolkit sets itself up on first use unless told before; once, here, is cheaper.
  Exiv2::XmpParser::initialize();
  // exiv2 0.27 builds the ISO base media reader but leaves it off until asked.
  Exiv2::enableBMFF(true);
  keys_ = std::make_unique<Keys>();
}

Exiv2PhotoDateService::~Exiv2PhotoDateService() = default;

bool Exiv2PhotoDateService::ReadsBmff() {
#ifdef EXV_ENABLE_BMFF
  return true;
#else
  return false;
#endif
}

std::optional<LocalStampFields> Exiv2PhotoDateService::TakenAt(const std::string& path,
                                                               std::string& whyNot) {
  if (path.find('\0') != std::string::npos) {
    whyNot = SystemText(EINVAL);
    return std::nullopt;
  }
  // O_NONBLOCK: a FIFO put in the file's place meanwhile must not hang the batch; fstat below
  // refuses it before anything is read.
  const posix::UniqueDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) {
    whyNot = SystemText(errno);
    return std::nullopt;
  }
  return TakenAtDescriptor(file.Get(), path, whyNot);
}

std::optional<LocalStampFields> Exiv2PhotoDateService::TakenAtDescriptor(int descriptor,
                                                                         const std::string& path,
                                                                         std::string& whyNot) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    whyNot = SystemText(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    whyNot = S_ISDIR(info.st_mode) ? SystemText(EISDIR) : std::string(kNotRegular);
    return std::nullopt;
  }
  // exiv2 opens files by name; the name of the descriptor reaches the very file checked above.
  const std::string opened = "/proc/self/fd/" + std::to_string(descriptor);
  const bool small = info.st_size <= kReadWhole;

  try {
    // A small file is read in one go and parsed from memory: exiv2's own opens, seeks and
    // reads are most of what a small photo costs. A big one (a raw file) is left to exiv2's
    // file reader, which touches only the parts it needs.
    if (small && !ReadWhole(descriptor, static_cast<std::size_t>(info.st_size), buffer_)) {
      whyNot = SystemText(errno);
      return std::nullopt;
    }
    // exiv2 0.27 hands its objects over in std::auto_ptr, which C++17 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::BasicIo::AutoPtr io(small ? static_cast<Exiv2::BasicIo*>(new Exiv2::MemIo(
                                           buffer_.data(), static_cast<long>(buffer_.size())))
                                     : new Exiv2::FileIo(opened));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
#pragma GCC diagnostic pop
    if (image.get() == nullptr) {
      whyNot = kNotAnImage;
      return std::nullopt;
    }
    image->readMetadata();

    std::optional<std::string> unknown;  // the text of a date the camera did not know
    if (const std::optional<std::string> exif =
            TextOf(image->exifData(), keys_->DateTimeOriginal)) {
      const std::string subSeconds =
          TextOf(image->exifData(), keys_->SubSecTimeOriginal).value_or(std::string());
      const exiv2::DateTakenReading reading = exiv2::ReadExifDateTime(*exif, subSeconds);
      if (reading.Kind == exiv2::DateTakenKind::Date) {
        return reading.Fields;
      }
      if (reading.Kind == exiv2::DateTakenKind::Other) {
        whyNot = "its date taken " + Quoted(*exif) + " is not an Exif date and time";
        return std::nullopt;
      }
      unknown = *exif;
    }
    if (const std::optional<std::string> xmp =
            TextOf(image->xmpData(), keys_->XmpDateTimeOriginal)) {
      const exiv2::DateTakenReading reading = exiv2::ReadXmpDateTime(*xmp);
      if (reading.Kind == exiv2::DateTakenKind::Date) {
        return reading.Fields;
      }
      if (reading.Kind == exiv2::DateTakenKind::Other) {
        whyNot = "its date taken " + Quoted(*xmp) + " is not an XMP date and time";
        return std::nullopt;
      }
      if (!unknown) {
        unknown = *xmp;
      }
    }
    whyNot = unknown ? "its date taken is empty or unknown (" + Quoted(*unknown) + ")"
                     : std::string(kNoDate);
  } catch (const Exiv2::AnyError& error) {
    std::string text = error.what();
    // exiv2 names the file by the name it opened; the user knows it by the listed path.
    for (std::size_t at = text.find(opened); at != std::string::npos;
         at = text.find(opened, at + path.size())) {
      text.replace(at, opened.size(), path);
    }
    whyNot = std::string(kUnreadable) + ": " + text;
  } catch (const std::exception& error) {
    whyNot = std::string(kUnreadable) + ": " + error.what();
  } catch (...) {
    whyNot = kUnreadable;
  }
  return std::nullopt;
}

}  // namespace velmora
