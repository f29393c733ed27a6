#include "platform/ffmpeg/libav_library.h"

#include <cstdarg>
#include <string_view>

#include "platform/posix/base/loaded_library.h"

extern "C" {
#include <libavformat/version.h>
#include <libavutil/macros.h>
}

namespace velmora::ffmpeg {

namespace {

// libavformat says what it thinks of every file it opens; the command reports each file once,
// in its own words, so nothing of it reaches standard error.
void DiscardLogMessage(void*, int, const char*, std::va_list) {}

constexpr std::string_view kLibrary = "libavformat";

template <typename Call>
bool Resolve(void* library, const char* name, Call& call, std::string& whyNot) {
  return posix::Resolve(library, name, call, kLibrary, whyNot);
}

}  // namespace

namespace detail {

const char* LibavformatSoname() {
  return "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
}

bool LoadLibav(const char* library, LibavCalls& calls, std::string& whyNot) {
  void* handle = posix::LoadLibrary(library, kLibrary, whyNot);
  if (handle == nullptr) {
    return false;
  }
  // A lookup through the handle searches libavformat and then the libraries it links, so the
  // calls of libavutil are found through it too, in the very libavutil it uses.
  LibavCalls loaded;
  const bool complete = Resolve(handle, "avformat_alloc_context", loaded.AllocContext, whyNot) &&
                        Resolve(handle, "avformat_open_input", loaded.OpenInput, whyNot) &&
                        Resolve(handle, "avformat_close_input", loaded.CloseInput, whyNot) &&
                        Resolve(handle, "av_find_input_format", loaded.FindInputFormat, whyNot) &&
                        Resolve(handle, "avio_alloc_context", loaded.AllocIoContext, whyNot) &&
                        Resolve(handle, "avio_context_free", loaded.FreeIoContext, whyNot) &&
                        Resolve(handle, "av_malloc", loaded.Malloc, whyNot) &&
                        Resolve(handle, "av_freep", loaded.FreeAndClear, whyNot) &&
                        Resolve(handle, "av_strdup", loaded.DuplicateText, whyNot) &&
                        Resolve(handle, "av_dict_get", loaded.DictionaryGet, whyNot) &&
                        Resolve(handle, "av_log_set_callback", loaded.SetLogCallback, whyNot) &&
                        Resolve(handle, "av_max_alloc", loaded.SetMaxAllocation, whyNot) &&
                        Resolve(handle, "av_strerror", loaded.ErrorText, whyNot);
  if (!complete) {
    return false;
  }
  loaded.SetLogCallback(DiscardLogMessage);
  loaded.SetMaxAllocation(kMaxAllocation);
  calls = loaded;
  return true;
}

}  // namespace detail

const LibavCalls* Libav(std::string& whyNot) {
  return posix::LoadOnce<LibavCalls, detail::LoadLibav, detail::LibavformatSoname>(whyNot);
}

}  // namespace velmora::ffmpeg
