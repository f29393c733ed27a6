#include "platform/exiv2/exiv2_photo_date_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/exiv2/date_taken_text.h"
#include "platform/exiv2/held_file_io.h"
#include "platform/exiv2/metadata_window.h"
#include "platform/posix/base/system_error_text.h"
#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/read/file_to_read.h"

namespace velmora {

namespace {

constexpr char kNoDate[] = "no date taken in its metadata";
constexpr char kNotAnImage[] = "not an image of a format exiv2 reads";
constexpr char kUnreadable[] = "its metadata cannot be read";
constexpr char kOverBudget[] = "its metadata takes more than the 16 MiB velmora reads of a photo";
static_assert(Exiv2PhotoDateService::kReadBudget == std::uint64_t{16} << 20,
              "kOverBudget names the budget");

void DiscardLogMessage(int, const char*) {}

// The lock exiv2's XMP parser takes to register a namespace it meets in a file.
void LockXmp(void* mutex, bool lock) {
  if (lock) {
    static_cast<std::mutex*>(mutex)->lock();
  } else {
    static_cast<std::mutex*>(mutex)->unlock();
  }
}

// exiv2's process-wide settings, made once before any file is read: its setup of the XMP
// toolkit is not thread-safe, the rest are plain variables that every reading thread reads.
void SetUpExiv2() {
  static std::once_flag once;
  static std::mutex xmpLock;
  std::call_once(once, [] {
    // exiv2 writes its warnings about broken files to standard error by itself; the command
    // reports each file once, in its own words.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::LogMsg::setHandler(DiscardLogMessage);
    // The toolkit sets itself up on first use unless told before, on whichever thread comes
    // first; with the lock, the namespaces it registers for a file are registered one at a time.
    Exiv2::XmpParser::initialize(LockXmp, &xmpLock);
    // exiv2 0.27 builds the ISO base media reader but leaves it off until asked.
    Exiv2::enableBMFF(true);
  });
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
std::optional<std::string> TextOf(Exiv2::XmpData& data, const Exiv2::XmpKey& key) {
  const auto found = data.findKey(key);
  if (found == data.end()) {
    return std::nullopt;
  }
  return found->toString();
}

// The same for Exif, as findKey and toString tell it but without the text of every key the file
// holds and a stream for the value: the key's text is its group's and its tag's names, so its
// group (IFD) and tag number tell it; an ASCII value's text is the string up to its first zero.
// What they cost was a tenth of a small photo's.
std::optional<std::string> TextOf(const Exiv2::ExifData& data, const Exiv2::ExifKey& key) {
  const auto found = std::find_if(data.begin(), data.end(), [&](const Exiv2::Exifdatum& datum) {
    return datum.tag() == key.tag() && datum.ifdId() == key.ifdId();
  });
  if (found == data.end()) {
    return std::nullopt;
  }
  // A value of the ASCII type is there (value() raises for a datum without one).
  if (found->typeId() == Exiv2::asciiString) {
    if (const auto* ascii = dynamic_cast<const Exiv2::AsciiValue*>(&found->value())) {
      return ascii->value_.substr(0, ascii->value_.find('\0'));
    }
  }
  return found->toString();
}

// What a read that went wrong says, before what exiv2 made of it; empty when none did.
std::string TroubleText(const exiv2::ReadTrouble& trouble) {
  if (trouble.ReadError != 0) {
    return posix::SystemErrorText(trouble.ReadError);
  }
  return trouble.OverBudget ? std::string(kOverBudget) : std::string();
}

}  // namespace

struct Exiv2PhotoDateService::Keys {
  Exiv2::ExifKey DateTimeOriginal{"Exif.Photo.DateTimeOriginal"};
  Exiv2::ExifKey SubSecTimeOriginal{"Exif.Photo.SubSecTimeOriginal"};
  Exiv2::XmpKey XmpDateTimeOriginal{"Xmp.exif.DateTimeOriginal"};
};

Exiv2PhotoDateService::Exiv2PhotoDateService() {
  SetUpExiv2();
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
  lastBytesRead_ = 0;
  const posix::UniqueDescriptor file = posix::OpenRegularFileToRead(path, whyNot);
  if (file.Get() < 0) {
    return std::nullopt;
  }
  return TakenAtRegularFile(file.Get(), path, whyNot);
}

std::optional<LocalStampFields> Exiv2PhotoDateService::TakenAtDescriptor(int descriptor,
                                                                         const std::string& path,
                                                                         std::string& whyNot) {
  lastBytesRead_ = 0;
  if (!posix::IsRegularFile(descriptor, whyNot)) {
    return std::nullopt;
  }
  return TakenAtRegularFile(descriptor, path, whyNot);
}

std::optional<LocalStampFields> Exiv2PhotoDateService::TakenAtRegularFile(int descriptor,
                                                                          const std::string& path,
                                                                          std::string& whyNot) {
  posix::HeldFileReader file(descriptor);
  if (!file.ReadHead(whyNot)) {
    lastBytesRead_ = file.BytesRead();
    return std::nullopt;
  }
  return TakenAt(file, path, whyNot);
}

std::optional<LocalStampFields> Exiv2PhotoDateService::TakenAt(posix::HeldFileReader& file,
                                                               const std::string& path,
                                                               std::string& whyNot) {
  struct Tally {
    const posix::HeldFileReader& File;
    std::uint64_t& Total;
    ~Tally() { Total = File.BytesRead(); }
  } tally{file, lastBytesRead_};
  foundNoImage_ = false;
  const std::optional<std::uint64_t> size = file.Size(whyNot);
  if (!size) {
    return std::nullopt;
  }
  const std::optional<exiv2::FileWindow> window = exiv2::MetadataWindow(file, *size);
  if (!window) {
    whyNot = posix::SystemErrorText(file.ReadError());
    return std::nullopt;
  }
  exiv2::ReadTrouble trouble;
  try {
    // exiv2 0.27 hands its objects over in std::auto_ptr, which C++17 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::BasicIo::AutoPtr io(
        new exiv2::HeldFileIo(file, *window, *size, kReadBudget, path, trouble));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
#pragma GCC diagnostic pop
    if (image.get() == nullptr) {
      const std::string troubleText = TroubleText(trouble);
      foundNoImage_ = troubleText.empty();
      whyNot = foundNoImage_ ? std::string(kNotAnImage) : troubleText;
      return std::nullopt;
    }
    image->readMetadata();
    return DateIn(image->exifData(), image->xmpData(), TroubleText(trouble), whyNot);
  } catch (const Exiv2::AnyError& error) {
    const std::string troubleText = TroubleText(trouble);
    whyNot = troubleText.empty() ? std::string(kUnreadable) + ": " + error.what() : troubleText;
  } catch (const std::exception& error) {
    whyNot = std::string(kUnreadable) + ": " + error.what();
  } catch (...) {
    whyNot = kUnreadable;
  }
  return std::nullopt;
}

std::optional<LocalStampFields> Exiv2PhotoDateService::DateIn(const Exiv2::ExifData& exifData,
                                                              Exiv2::XmpData& xmpData,
                                                              const std::string& troubleText,
                                                              std::string& whyNot) {
  std::optional<std::string> unknown;  // the text of a date the camera did not know
  if (const std::optional<std::string> exif = TextOf(exifData, keys_->DateTimeOriginal)) {
    const std::string subSeconds =
        TextOf(exifData, keys_->SubSecTimeOriginal).value_or(std::string());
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
  if (const std::optional<std::string> xmp = TextOf(xmpData, keys_->XmpDateTimeOriginal)) {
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
  whyNot = unknown               ? "its date taken is empty or unknown (" + Quoted(*unknown) + ")"
           : troubleText.empty() ? std::string(kNoDate)
                                 : troubleText;
  return std::nullopt;
}

std::optional<LocalStampFields> Exiv2PhotoDateService::TakenFromBlocks(
    const std::vector<std::string>& exifBlocks, const std::vector<std::string>& xmpPackets,
    std::string& whyNot) {
  try {
    Exiv2::ExifData exifData;
    Exiv2::XmpData xmpData;
    // The first block of each kind that exiv2 parses is the image's.
    for (const std::string& block : exifBlocks) {
      Exiv2::ExifParser::decode(exifData, reinterpret_cast<const Exiv2::byte*>(block.data()),
                                static_cast<std::uint32_t>(block.size()));
      if (!exifData.empty()) {
        break;
      }
    }
    for (const std::string& packet : xmpPackets) {
      if (Exiv2::XmpParser::decode(xmpData, packet) == 0 && !xmpData.empty()) {
        break;
      }
      xmpData.clear();
    }
    return DateIn(exifData, xmpData, std::string(), whyNot);
  } catch (const Exiv2::AnyError& error) {
    whyNot = std::string(kUnreadable) + ": " + error.what();
  } catch (const std::exception& error) {
    whyNot = std::string(kUnreadable) + ": " + error.what();
  } catch (...) {
    whyNot = kUnreadable;
  }
  return std::nullopt;
}

}  // namespace velmora
