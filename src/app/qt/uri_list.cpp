#include "app/qt/uri_list.h"

#include <optional>

namespace velmora {
namespace {

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = AsciiLower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// The path of one URI line, or none when the line names no local file for sure.
std::optional<std::string> LocalPath(std::string_view uri, std::string_view localHostName) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || !EqualsIgnoringAsciiCase(uri.substr(0, 5), kScheme)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t pathStart = rest.find('/');
    if (pathStart == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, pathStart);
    if (!host.empty() && !EqualsIgnoringAsciiCase(host, "localhost") &&
        !EqualsIgnoringAsciiCase(host, localHostName)) {
      return std::nullopt;
    }
    rest.remove_prefix(pathStart);
  }
  if (!rest.starts_with('/')) return std::nullopt;

  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    // A raw "?" or "#" starts a query or a fragment: the sender did not escape the name, and
    // the path before it could be another file than the one dragged.
    if (c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x20U) return std::nullopt;
    if (c != '%') {
      path.push_back(c);
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    const int high = HexValue(rest[i + 1]);
    const int low = HexValue(rest[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const int byte = high * 16 + low;
    if (byte == 0) return std::nullopt;  // no file name holds a NUL byte
    path.push_back(static_cast<char>(byte));
    i += 2;
  }
  return path;
}

}  // namespace

std::vector<std::string> LocalPathsFromUriList(std::string_view uriList,
                                               std::string_view localHostName) {
  std::vector<std::string> paths;
  while (!uriList.empty()) {
    const std::size_t end = uriList.find('\n');
    std::string_view line = uriList.substr(0, end);
    uriList.remove_prefix(end == std::string_view::npos ? uriList.size() : end + 1);
    // Lines end in CRLF; some senders write LF alone.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    if (std::optional<std::string> path = LocalPath(line, localHostName)) {
      paths.push_back(std::move(*path));
    }
  }
  return paths;
}

}  // namespace velmora
