#pragma once

#include <cstddef>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace velmora::ffmpeg {

// The calls of libavformat and libavutil the video reader makes, each typed after its
// declaration in the headers the build compiles against.
struct LibavCalls {
  decltype(&::avformat_alloc_context) AllocContext = nullptr;
  decltype(&::avformat_open_input) OpenInput = nullptr;
  decltype(&::avformat_close_input) CloseInput = nullptr;
  decltype(&::av_find_input_format) FindInputFormat = nullptr;
  decltype(&::avio_alloc_context) AllocIoContext = nullptr;
  decltype(&::avio_context_free) FreeIoContext = nullptr;
  decltype(&::av_malloc) Malloc = nullptr;
  decltype(&::av_freep) FreeAndClear = nullptr;
  decltype(&::av_strdup) DuplicateText = nullptr;
  decltype(&::av_dict_get) DictionaryGet = nullptr;
  decltype(&::av_log_set_callback) SetLogCallback = nullptr;
  decltype(&::av_max_alloc) SetMaxAllocation = nullptr;
  decltype(&::av_strerror) ErrorText = nullptr;
};

// libavformat (with the libavutil it links) is loaded the first time a video is read, not when
// the command starts: with the codecs it pulls in, it is some 130 shared libraries, which would
// make every start of the command about ten times slower, also where no video is ever met. The
// library is the one of the major version the headers are of, and stays loaded for the life of
// the process; its log is silenced and its allocations bounded (kMaxAllocation) before any other
// call. Null when it cannot be loaded; whyNot
// then says why, the same each time. Safe to call from any thread.
const LibavCalls* Libav(std::string& whyNot);

// The largest block libavformat may allocate at once. Its tables grow with the header they come
// from, up to some six bytes for one of the header's (an index entry for a sample's size) within
// the reader's 16 MiB budget; a hostile header that claims a count of hundreds of millions gets
// an error instead of gigabytes zeroed. libavutil's own bound is 2 GiB.
inline constexpr std::size_t kMaxAllocation = std::size_t{128} << 20;

namespace detail {

// The soname of the libavformat the headers are of ("libavformat.so.59").
const char* LibavformatSoname();

// Loads the calls from library (a soname or a path); false with whyNot when it cannot. A
// library already loaded is taken as it is; none is ever unloaded.
bool LoadLibav(const char* library, LibavCalls& calls, std::string& whyNot);

}  // namespace detail

}  // namespace velmora::ffmpeg
