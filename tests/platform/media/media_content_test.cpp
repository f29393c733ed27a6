/*
 * Checks ContentOf, which sorts a file's first bytes into Video, Heif or Picture. Each table row
 * pairs a head of bytes with the kind expected, covering ISO base media brands, QuickTime boxes
 * without ftyp, Matroska, and RIFF forms. Anything not recognised, including an empty head, a bare
 * box name and the RIFF forms other than AVI, must come out as Picture.
 */
#include "platform/media/media_content.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::media {
namespace {

// An ISO base media file's first box: ftyp with its major brand.
std::string Ftyp(const char* brand) {
  // Both literals hold NUL bytes, so their lengths are given explicitly; without them std::string
  // would stop at the first '\0'. The brand is appended as a C string and is followed by four zero
  // bytes.
  return std::string(
             "\0\0\0\x18"
             "ftyp",
             8) +
         brand + std::string("\0\0\0\0", 4);
}

TEST(MediaContent, TellsVideosFromPicturesAndHeifByTheirFirstBytes) {
  struct Case {
    std::string Head;
    MediaContent Content;
  };
  // Heads cut short still count as Video once they begin like an ftyp box, even with a
  // two-character brand or no brand at all; the video reader then reports the cut. A four-byte
  // type name such as "mdat" with no size field before it is not taken as a box and falls to
  // Picture.
  const Case cases[] = {
      {Ftyp("isom"), MediaContent::Video},
      {Ftyp("mp42"), MediaContent::Video},
      {Ftyp("qt  "), MediaContent::Video},
      {Ftyp("M4V "), MediaContent::Video},
      {Ftyp("3gp5"), MediaContent::Video},
      {Ftyp("XAVC"), MediaContent::Video},
      {Ftyp("heic"), MediaContent::Heif},
      {Ftyp("heix"), MediaContent::Heif},
      {Ftyp("mif1"), MediaContent::Heif},
      {Ftyp("msf1"), MediaContent::Heif},
      {Ftyp("avif"), MediaContent::Heif},
      {Ftyp("crx "), MediaContent::Picture},
      {Ftyp("he"), MediaContent::Video},  // cut in its brand: the video reader says it is cut
      {std::string("\0\0\0\x08"
                   "ftyp",
                   8),
       MediaContent::Video},
      // QuickTime movies without ftyp.
      {std::string("\0\0\x01\x00"
                   "moov",
                   8),
       MediaContent::Video},
      {std::string("\0\0\0\x08"
                   "mdat",
                   8),
       MediaContent::Video},
      {std::string("\0\0\0\x08"
                   "wide",
                   8),
       MediaContent::Video},
      {std::string("\0\0\0\x08"
                   "free",
                   8),
       MediaContent::Video},
      {std::string("\0\0\0\x08"
                   "skip",
                   8),
       MediaContent::Video},
      {std::string("\0\0\0\x14"
                   "pnot",
                   8),
       MediaContent::Video},
      // Matroska and WebM; AVI, but no other RIFF form.
      {std::string("\x1A\x45\xDF\xA3\x9F\x42\x86\x81", 8), MediaContent::Video},
      {std::string("\x1A\x45\xDF\xA3", 4), MediaContent::Video},
      {std::string("RIFF\x10\0\0\0"
                   "AVI ",
                   12),
       MediaContent::Video},
      {std::string("RIFF\x10\0\0\0"
                   "WEBP",
                   12),
       MediaContent::Picture},
      {std::string("RIFF\x10\0\0\0"
                   "WAVE",
                   12),
       MediaContent::Picture},
      // Pictures and everything else.
      {std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), MediaContent::Picture},
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12), MediaContent::Picture},
      {std::string("II*\0\x08\0\0\0", 8), MediaContent::Picture},
      {std::string("\0\0\0\x0CjP  \r\n\x87\n", 12), MediaContent::Picture},  // JPEG 2000
      {"not a video\n", MediaContent::Picture},
      {"mdat", MediaContent::Picture},
      {"", MediaContent::Picture},
  };
  // The head is streamed raw between quotes, so a failure message shows its bytes as they are.
  for (const Case& c : cases) {
    EXPECT_EQ(ContentOf(c.Head), c.Content) << "'" << c.Head << "'";
  }
}

}  // namespace
}  // namespace velmora::media
