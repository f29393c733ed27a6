#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::ffmpeg {

// The containers the video reader lets libavformat parse, each by one demuxer.
enum class VideoContainer {
  None,       // none of these
  QuickTime,  // ISO base media files (MP4, 3GP, M4V, HEIF too) and QuickTime movies: "mov"
  Matroska,   // Matroska and WebM: "matroska"
  Avi,        // "avi"
};

// The bytes ContainerOf looks at: the first box's size, type and brand; the RIFF form.
inline constexpr std::size_t kContainerHeadBytes = 12;

// The container a file is, by its first bytes (head, fewer when the file is shorter): an ISO base
// media file's first box "ftyp", or a QuickTime movie's first atom (moov, mdat, wide, free, skip,
// pnot); the EBML magic 1A 45 DF A3; RIFF of form "AVI ". The reader picks the demuxer by this,
// rather than let libavformat run the probe of every demuxer it has over an untrusted file.
VideoContainer ContainerOf(std::string_view head);

// The major brand of an ISO base media file whose head ContainerOf took for QuickTime; empty for
// a QuickTime movie without "ftyp", or a file cut inside it.
std::string_view MajorBrandOf(std::string_view head);

// The name of the demuxer of a container ("mov", "matroska", "avi"); null for None.
const char* DemuxerOf(VideoContainer container);

}  // namespace velmora::ffmpeg
