/*
 * Loads libheif on first need and fills a HeifCalls table with the calls the HEIF metadata reader
 * makes; Libheif hands it out through posix::LoadOnce. LoadOnce is given LoadLibheif and
 * LibheifSoname, and Resolve tags each failed lookup with the library's name for whyNot.
 */
#include "platform/heif/libheif_library.h"

#include <libheif/heif_version.h>

#include <string_view>

#include "platform/posix/base/loaded_library.h"

namespace velmora::heif {

namespace {

constexpr std::string_view kLibrary = "libheif";

template <typename Call>
bool Resolve(void* library, const char* name, Call& call, std::string& whyNot) {
  return posix::Resolve(library, name, call, kLibrary, whyNot);
}

}  // namespace

namespace detail {

const char* LibheifSoname() {
  // The top byte of the numeric version is the major one, so headers of another major version stop
  // the build rather than load a library that does not match them.
  static_assert(LIBHEIF_NUMERIC_VERSION >> 24 == 1, "the soname below is libheif 1's");
  return "libheif.so.1";
}

bool LoadLibheif(const char* library, HeifCalls& calls, std::string& whyNot) {
  void* handle = posix::LoadLibrary(library, kLibrary, whyNot);
  if (handle == nullptr) {
    return false;
  }
  // The calls fill a local table first, so calls is written only when every lookup succeeded; a
  // failure leaves it as it was.
  HeifCalls loaded;
  // The && chain stops at the first missing symbol, so whyNot names that one.
  const bool complete =
      Resolve(handle, "heif_context_alloc", loaded.AllocContext, whyNot) &&
      Resolve(handle, "heif_context_free", loaded.FreeContext, whyNot) &&
      Resolve(handle, "heif_context_read_from_reader", loaded.ReadFromReader, whyNot) &&
      Resolve(handle, "heif_context_get_primary_image_handle", loaded.PrimaryImage, whyNot) &&
      Resolve(handle, "heif_image_handle_release", loaded.ReleaseImage, whyNot) &&
      Resolve(handle, "heif_image_handle_get_number_of_metadata_blocks", loaded.MetadataCount,
              whyNot) &&
      Resolve(handle, "heif_image_handle_get_list_of_metadata_block_IDs", loaded.MetadataIds,
              whyNot) &&
      Resolve(handle, "heif_image_handle_get_metadata_content_type", loaded.MetadataContentType,
              whyNot) &&
      Resolve(handle, "heif_image_handle_get_metadata_size", loaded.MetadataSize, whyNot) &&
      Resolve(handle, "heif_image_handle_get_metadata", loaded.Metadata, whyNot);
  if (!complete) {
    return false;
  }
  // The first context sets up the library's process-wide state (its plugin registry), which is
  // done here, once, rather than by whichever reading thread comes first.
  loaded.FreeContext(loaded.AllocContext());
  calls = loaded;
  return true;
}

}  // namespace detail

const HeifCalls* Libheif(std::string& whyNot) {
  return posix::LoadOnce<HeifCalls, detail::LoadLibheif, detail::LibheifSoname>(whyNot);
}

}  // namespace velmora::heif
