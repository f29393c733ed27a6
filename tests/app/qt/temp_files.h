#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QTemporaryDir>
#include <ctime>
#include <string>
#include <vector>

namespace velmora::testing {

// Local time fields of a stamp, as a name pattern writes them.
struct LocalStamp {
  int Year, Month, Day, Hour, Minute, Second;
};

// A file with the given bytes, its last-write (and last-access) stamp set to the local time stamp.
void MakeFile(const std::string& path, const LocalStamp& stamp, const std::string& content = "x");
// Sets the last-write and last-access stamps to a moment given in seconds since 1970.
void SetStamps(const std::string& path, std::time_t seconds);
std::time_t SecondsOf(const LocalStamp& stamp);

bool Exists(const std::string& path);
std::string ContentOf(const std::string& path);

// A drag's data as a file manager offers it: the URI list, and the paths as plain text.
QMimeData* FileDragData(const std::vector<std::string>& paths);
// The URI of a local path, every byte outside the unreserved set percent-encoded.
QByteArray FileUri(const std::string& path);

}  // namespace velmora::testing
