#pragma once

#include <span>
#include <string_view>

namespace velmora {

// Whether a file is a video by its extension part (".MOV", ".mp4"), in any case: a pair is named
// after its pictures before its videos, since a camera's picture records the shutter's second
// and the video beside it (a Live Photo's, a raw camera's clip) starts earlier.
bool IsVideoExtension(std::string_view extensionPart);

// The extensions (without the dot) of the pictures and videos whose dates the readers know: the
// photo formats exiv2 reads, the common raws, and the video containers of cameras and phones.
// Written in capitals, as cameras write them; they stand for themselves in any case.
std::span<const std::string_view> MediaExtensions();

// Whether extension (without the dot: "JPG", "heic", "Mp4") is one of MediaExtensions, in any
// case.
bool IsMediaExtension(std::string_view extension);

}  // namespace velmora
