#pragma once

#include <cstddef>
#include <string_view>

#include "platform/ffmpeg/video_container.h"

namespace velmora::media {

// Which reader a file's date goes to, told by its content, never by its name.
enum class MediaContent {
  Picture,  // exiv2: everything that is not one of the others
  Heif,     // exiv2, then libheif where exiv2 finds no date: HEIF pictures and sequences, AVIF
  Video,    // libavformat: QuickTime and ISO base media movies, Matroska and WebM, AVI
};

// The bytes ContentOf looks at: the first box's size, type and brand.
inline constexpr std::size_t kContentHeadBytes = ffmpeg::kContainerHeadBytes;

// The reader for a file whose first bytes are head (fewer when the file is shorter): a container
// the video reader takes (ffmpeg::ContainerOf) goes to the videos, except an ISO base media file
// of a picture brand: HEIF and its sequences and AVIF are Heif, Canon's CR3 stays with exiv2;
// so does anything else, since exiv2 tells its formats apart and gives the reason for the rest.
MediaContent ContentOf(std::string_view head);

}  // namespace velmora::media
