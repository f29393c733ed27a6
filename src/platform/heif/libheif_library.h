#pragma once

#include <string>

#include <libheif/heif.h>

namespace velmora::heif {

// The calls of libheif the metadata reader makes, each typed after its declaration in the
// headers the build compiles against.
struct HeifCalls {
  decltype(&::heif_context_alloc) AllocContext = nullptr;
  decltype(&::heif_context_free) FreeContext = nullptr;
  decltype(&::heif_context_read_from_reader) ReadFromReader = nullptr;
  decltype(&::heif_context_get_primary_image_handle) PrimaryImage = nullptr;
  decltype(&::heif_image_handle_release) ReleaseImage = nullptr;
  decltype(&::heif_image_handle_get_number_of_metadata_blocks) MetadataCount = nullptr;
  decltype(&::heif_image_handle_get_list_of_metadata_block_IDs) MetadataIds = nullptr;
  decltype(&::heif_image_handle_get_metadata_content_type) MetadataContentType = nullptr;
  decltype(&::heif_image_handle_get_metadata_size) MetadataSize = nullptr;
  decltype(&::heif_image_handle_get_metadata) Metadata = nullptr;
};

// libheif is loaded the first time a file needs it, not when the command starts: linked, it and
// the codecs it links (x265, libde265, libaom, dav1d) made every start of the command 5 to 8 ms
// of processor time slower, also where no HEIF file is ever met. The library is the one of the
// major version the headers are of, and stays loaded for the life of the process. Null when it
// cannot be loaded; whyNot then says why, the same each time. Safe to call from any thread.
const HeifCalls* Libheif(std::string& whyNot);

namespace detail {

// The soname of the libheif the headers are of ("libheif.so.1").
const char* LibheifSoname();

// Loads the calls from library (a soname or a path); false with whyNot when it cannot.
bool LoadLibheif(const char* library, HeifCalls& calls, std::string& whyNot);

}  // namespace detail

}  // namespace velmora::heif
