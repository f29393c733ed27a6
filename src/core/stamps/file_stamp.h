#pragma once

namespace velmora {

// The three stamps the batch reads of every file, in the order it reads them.
enum class FileStamp { Creation, LastWrite, LastAccess };

}  // namespace velmora
