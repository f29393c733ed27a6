/*
 * Helpers that make files with chosen local-time stamps, read them back, and build the drag data a
 * file manager would offer for them. MakeFile writes the bytes, turns the stamp into seconds
 * through SecondsOf, then applies it with SetStamps; FileDragData builds its URI list from
 * FileUri.
 */
#include "temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QUrl>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::testing {

std::time_t SecondsOf(const LocalStamp& stamp) {
  std::tm fields{};
  fields.tm_year = stamp.Year - 1900;
  fields.tm_mon = stamp.Month - 1;
  fields.tm_mday = stamp.Day;
  fields.tm_hour = stamp.Hour;
  fields.tm_min = stamp.Minute;
  fields.tm_sec = stamp.Second;
  // With -1, mktime works out whether daylight saving applies on that date, so the fields are read
  // as the wall-clock time a pattern would print.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

void SetStamps(const std::string& path, std::time_t seconds) {
  // Access and modification times both get the same whole second, with no nanoseconds.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the stamps of " + path);
  }
}

void MakeFile(const std::string& path, const LocalStamp& stamp, const std::string& content) {
  {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  SetStamps(path, SecondsOf(stamp));
}

bool Exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return lstat(path.c_str(), &status) == 0;
}

std::string ContentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

QByteArray FileUri(const std::string& path) {
  // Slashes are kept as they are and every other reserved or non-ASCII byte is escaped, so names
  // that are not UTF-8 travel intact.
  return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/");
}

QMimeData* FileDragData(const std::vector<std::string>& paths) {
  QByteArray uriList;
  QByteArray text;
  for (const std::string& path : paths) {
    uriList += FileUri(path) + "\r\n";
    text += QByteArray::fromStdString(path) + "\n";
  }
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("text/uri-list"), uriList);
  mime->setData(QStringLiteral("text/plain"), text);
  return mime;
}

}  // namespace velmora::testing
