// make_dated_photos FOLDER COUNT: writes COUNT small JPEGs, IMG_0000.jpg on, each taken one
// minute and a second after the one before it (from 2024-01-05 09:03:07 on), with the tags a
// camera writes beside the date, so that both readers of the benchmark parse a typical Exif block.
// Each file's last-write stamp is its date taken too, counted in UTC: under TZ=UTC the batch that
// names files after their stamps gives them the names --taken does (bench/batch/taken_ratio.sh
// compares the two).
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exiv2/exiv2.hpp>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_dated_photos FOLDER COUNT\n");
    return 2;
  }
  const std::string folder = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  std::tm taken{};
  taken.tm_year = 2024 - 1900;
  taken.tm_mon = 0;
  taken.tm_mday = 5;
  taken.tm_hour = 9;
  taken.tm_min = 3;
  taken.tm_sec = 7;
  // The dates are counted in UTC so that no time-zone change makes two of them equal.
  const std::time_t first = ::timegm(&taken);
  try {
    for (long i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/IMG_%04ld.jpg", i);
      const std::time_t at = first + static_cast<std::time_t>(i) * 61;
      std::tm fields{};
      ::gmtime_r(&at, &fields);
      char date[32];
      std::strftime(date, sizeof date, "%Y:%m:%d %H:%M:%S", &fields);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // exiv2 0.27's std::auto_ptr
      Exiv2::Image::AutoPtr image =
          Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, folder + name);
#pragma GCC diagnostic pop
      Exiv2::ExifData& exif = image->exifData();
      exif["Exif.Image.Make"] = "Velmora";
      exif["Exif.Image.Model"] = "Bench 1";
      exif["Exif.Image.Orientation"] = uint16_t(1);
      exif["Exif.Image.DateTime"] = date;
      exif["Exif.Photo.DateTimeOriginal"] = date;
      exif["Exif.Photo.DateTimeDigitized"] = date;
      exif["Exif.Photo.SubSecTimeOriginal"] = "00";
      exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
      exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
      exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
      exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
      image->writeMetadata();
      const struct timespec stamps[2] = {{at, 0}, {at, 0}};
      if (::utimensat(AT_FDCWD, (folder + name).c_str(), stamps, 0) != 0) {
        std::fprintf(stderr, "make_dated_photos: cannot set the stamps of %s%s\n", folder.c_str(),
                     name);
        return 1;
      }
    }
  } catch (const Exiv2::AnyError& error) {
    std::fprintf(stderr, "make_dated_photos: %s\n", error.what());
    return 1;
  }
  return 0;
}
