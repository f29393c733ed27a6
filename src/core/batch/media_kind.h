#pragma once

#include <string_view>

namespace velmora {

// Whether a file is a video by its extension part (".MOV", ".mp4"), in any case: a pair is named
// after its pictures before its videos, since a camera's picture records the shutter's second
// and the video beside it (a Live Photo's, a raw camera's clip) starts earlier.
bool IsVideoExtension(std::string_view extensionPart);

}  // namespace velmora
