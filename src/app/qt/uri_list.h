#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The local file paths of a drag's "text/uri-list" (RFC 2483), as bytes: each "file:" URI whose
// host is empty, "localhost" or localHostName, percent-decoded by hand so that names that are not
// valid UTF-8 arrive as they are on disk. Comments, other schemes, other hosts and URIs that cannot
// name one file for sure (a raw "?" or "#", a broken or NUL escape, a relative path) are left out.
std::vector<std::string> LocalPathsFromUriList(std::string_view uriList,
                                               std::string_view localHostName);

}  // namespace velmora
