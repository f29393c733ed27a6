/*
 * Checks how ContainerOf and MajorBrandOf classify the first bytes of a file, and how DemuxerOf
 * maps each container to a demuxer name, with None mapping to no name at all.
 */
#include "platform/ffmpeg/video_container.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::ffmpeg {
namespace {

// QuickTime is chosen for heads that start with a box size and then one of the box types ftyp,
// moov, wide or pnot. A RIFF head counts as AVI only when its form is "AVI ", so AVIX and WEBP are
// refused. The uuid box, a JPEG head and MPEG-TS are also refused.
TEST(VideoContainer, PicksTheDemuxerByTheFirstBytes) {
  struct Case {
    std::string Head;
    VideoContainer Container;
    std::string Brand;
  };
  // The explicit lengths keep the embedded zero bytes; without them each literal would end at its
  // first \0. A brand is given only for a full four-byte ftyp brand: "ftyphe" cut at ten bytes is
  // still QuickTime but has an empty brand. A bare "ftyp" of four bytes, with no size in front, is
  // no container at all.
  const Case cases[] = {
      {std::string("\0\0\0\x18"
                   "ftypisom\0\0\x02\0",
                   16),
       VideoContainer::QuickTime, "isom"},
      {std::string("\0\0\0\x14"
                   "ftypqt  ",
                   12),
       VideoContainer::QuickTime, "qt  "},
      {std::string("\0\0\0\x18"
                   "ftypheic",
                   12),
       VideoContainer::QuickTime, "heic"},
      {std::string("\0\0\0\x18"
                   "ftyphe",
                   10),
       VideoContainer::QuickTime, ""},
      {std::string("\0\0\x01\0"
                   "moov",
                   8),
       VideoContainer::QuickTime, ""},
      {std::string("\0\0\0\x08"
                   "wide\0\0\0\x10"
                   "mdat",
                   16),
       VideoContainer::QuickTime, ""},
      {std::string("\0\0\0\x08"
                   "pnot",
                   8),
       VideoContainer::QuickTime, ""},
      {std::string("\x1A\x45\xDF\xA3\x9F\x42\x86\x81", 8), VideoContainer::Matroska, ""},
      {std::string("RIFF\0\0\0\0"
                   "AVI LIST",
                   16),
       VideoContainer::Avi, ""},
      {std::string("RIFF\0\0\0\0"
                   "AVIX",
                   12),
       VideoContainer::None, ""},
      {std::string("RIFF\0\0\0\0"
                   "WEBP",
                   12),
       VideoContainer::None, ""},
      {std::string("\0\0\0\x08"
                   "uuid",
                   8),
       VideoContainer::None, ""},
      {std::string("\xFF\xD8\xFF\xE1\0\x10"
                   "Exif",
                   10),
       VideoContainer::None, ""},
      {std::string("\x47\x40\x00\x10", 4), VideoContainer::None, ""},  // MPEG-TS
      {"ftyp", VideoContainer::None, ""},
      {"", VideoContainer::None, ""},
  };
  for (const Case& c : cases) {
    // The head is printed between quotes so that a failure shows which case it was.
    EXPECT_EQ(ContainerOf(c.Head), c.Container) << "'" << c.Head << "'";
    EXPECT_EQ(MajorBrandOf(c.Head), c.Brand) << "'" << c.Head << "'";
  }
  EXPECT_STREQ(DemuxerOf(VideoContainer::QuickTime), "mov");
  EXPECT_STREQ(DemuxerOf(VideoContainer::Matroska), "matroska");
  EXPECT_STREQ(DemuxerOf(VideoContainer::Avi), "avi");
  // DemuxerOf returns a C string, so the three names are compared by content with EXPECT_STREQ,
  // and None must give a null pointer.
  EXPECT_EQ(DemuxerOf(VideoContainer::None), nullptr);
}

}  // namespace
}  // namespace velmora::ffmpeg
