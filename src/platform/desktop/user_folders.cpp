#include "platform/desktop/user_folders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace velmora::desktop {

namespace {

// The value of an assignment line after its "=", unquoted, or none when it is not written in
// one of the two forms xdg-user-dirs writes.
std::optional<std::string> FolderOf(std::string_view value, std::string_view home) {
  if (value.size() < 2 || value.front() != '"') {
    return std::nullopt;
  }
  std::string text;
  std::size_t at = 1;
  for (; at < value.size() && value[at] != '"'; ++at) {
    if (value[at] == '\\' && at + 1 < value.size()) {
      ++at;
    }
    text += value[at];
  }
  if (at == value.size()) {
    return std::nullopt;  // no closing quote
  }
  constexpr std::string_view kHome = "$HOME";
  if (text.compare(0, kHome.size(), kHome) == 0 &&
      (text.size() == kHome.size() || text[kHome.size()] == '/')) {
    return std::string(home) + text.substr(kHome.size());
  }
  if (text.front() == '/') {
    return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> UserFolderIn(std::string_view dirsFile, std::string_view name,
                                        std::string_view home) {
  const std::string key = "XDG_" + std::string(name) + "_DIR=";
  std::optional<std::string> folder;
  while (!dirsFile.empty()) {
    const std::size_t end = dirsFile.find('\n');
    std::string_view line = dirsFile.substr(0, end);
    dirsFile.remove_prefix(end == std::string_view::npos ? dirsFile.size() : end + 1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (line.compare(0, key.size(), key) != 0) {
      continue;
    }
    // A later line sets the variable again, as the shell that reads the file would take it.
    if (std::optional<std::string> value = FolderOf(line.substr(key.size()), home)) {
      folder = std::move(value);
    }
  }
  return folder;
}

std::string PicturesFolder(std::string& whyNot) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    whyNot = "HOME is not set";
    return {};
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dirs =
      (config != nullptr && config[0] == '/' ? std::string(config)
                                             : std::string(home) + "/.config") +
      "/user-dirs.dirs";
  std::ifstream file(dirs, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(file), {});
  if (std::optional<std::string> folder = UserFolderIn(text, "PICTURES", home)) {
    return *folder;
  }
  return std::string(home) + "/Pictures";
}

}  // namespace velmora::desktop
