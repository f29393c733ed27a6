#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::media {

// Which reader a file's date goes to, told by its content, never by its name.
enum class MediaContent {
  Picture,  // exiv2: everything that is not one of the videos below
  Video,    // libavformat: QuickTime and ISO base media movies, Matroska and WebM, AVI
};

// The bytes ContentOf looks at: the first box's size, type and brand.
inline constexpr std::size_t kContentHeadBytes = 12;

// The reader for a file whose first bytes are head (fewer when the file is shorter):
// - an ISO base media file (its first box "ftyp") goes by its major brand: the picture brands
//   (HEIF and its sequences, AVIF, Canon's CR3) to exiv2, every other brand to the videos;
// - a QuickTime movie without "ftyp", whose first atom is a movie's (moov, mdat, wide, free,
//   skip, pnot), to the videos;
// - Matroska and WebM (the EBML magic 1A 45 DF A3), and RIFF files of form "AVI ", to the videos;
// - anything else to exiv2, which tells its formats apart and gives the reason for the rest.
MediaContent ContentOf(std::string_view head);

}  // namespace velmora::media
