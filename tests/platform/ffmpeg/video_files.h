#pragma once

// Videos for the tests, made by the ffmpeg command from a generated picture (a tenth of a second
// of black), with the metadata a test asks for; and the few changes ffmpeg cannot make, written
// into its files box by box. Header only, like the other test files.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/posix/test_files.h"

extern char** environ;

namespace velmora::testing {

namespace detail {

// Runs a program found in PATH with its output thrown away; its exit status, -1 when it did not
// run or exit.
inline int RunQuietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return -1;
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

inline std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

inline std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

inline std::string LittleEndianBytes(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// The offset of the first box of type among the boxes in [begin, end) of an ISO base media file;
// npos when there is none.
inline std::size_t FindBox(const std::string& bytes, std::size_t begin, std::size_t end,
                           const char* type) {
  for (std::size_t at = begin; at + 8 <= end;) {
    const std::uint32_t size = BigEndian32(bytes, at);
    if (bytes.compare(at + 4, 4, type) == 0) {
      return at;
    }
    if (size < 8) {
      break;
    }
    at += size;
  }
  return std::string::npos;
}

}  // namespace detail

// Whether the ffmpeg command is there to make the videos.
inline bool HaveFfmpeg() {
  return detail::RunQuietly({"ffmpeg", "-version"}) == 0;
}

// Some black frames (a tenth of a second unless told), size pixels wide and high, in the
// container path's extension names, with outputArgs (metadata, codecs, flags) given to ffmpeg
// before the path.
inline void MakeVideo(const std::string& path, const std::vector<std::string>& outputArgs,
                      const std::string& size = "16x16", const std::string& seconds = "0.1") {
  std::vector<std::string> args = {
      "ffmpeg", "-v",    "error", "-y",
      "-f",     "lavfi", "-i",    "color=c=black:s=" + size + ":d=" + seconds};
  args.insert(args.end(), outputArgs.begin(), outputArgs.end());
  args.push_back(path);
  if (detail::RunQuietly(args) != 0) {
    throw std::runtime_error("ffmpeg could not make " + path);
  }
}

// Sets the creation time of the movie header (mvhd, version 0) of the MP4 or MOV at path to
// seconds since 1904-01-01, as the file holds it; ffmpeg writes nothing there for a time of 0.
inline void SetMovieHeaderCreation(const std::string& path, std::uint32_t seconds) {
  std::string bytes = ReadFile(path);
  const std::size_t moov = detail::FindBox(bytes, 0, bytes.size(), "moov");
  const std::size_t mvhd =
      moov == std::string::npos
          ? moov
          : detail::FindBox(bytes, moov + 8, moov + detail::BigEndian32(bytes, moov), "mvhd");
  if (mvhd == std::string::npos || bytes[mvhd + 8] != 0) {
    throw std::runtime_error("no movie header of version 0 in " + path);
  }
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[mvhd + 12 + i] = static_cast<char>((seconds >> (24 - 8 * i)) & 0xFF);
  }
  WriteFile(path, bytes);
}

// Writes an IDIT chunk (the date a camera writes into an AVI's header list) holding text into
// the AVI at path, in the place of the padding chunk ffmpeg leaves at the end of that list.
inline void AddAviDateChunk(const std::string& path, std::string text) {
  std::string bytes = ReadFile(path);
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(12, 4, "LIST") != 0 ||
      bytes.compare(20, 4, "hdrl") != 0) {
    throw std::runtime_error("no AVI header list in " + path);
  }
  const std::size_t end = 20 + detail::LittleEndian32(bytes, 16);
  if (text.size() % 2 != 0) {
    text += '\0';  // a chunk's size is even
  }
  for (std::size_t at = 24; at + 8 <= end;) {
    const std::uint32_t size = detail::LittleEndian32(bytes, at + 4);
    if (bytes.compare(at, 4, "JUNK") == 0 && size >= text.size() + 8) {
      const auto rest = static_cast<std::uint32_t>(size - text.size() - 8);
      const std::string chunks =
          "IDIT" + detail::LittleEndianBytes(static_cast<std::uint32_t>(text.size())) + text +
          "JUNK" + detail::LittleEndianBytes(rest) + std::string(rest, '\0');
      bytes.replace(at, 8 + size, chunks);
      WriteFile(path, bytes);
      return;
    }
    at += 8 + size + (size & 1);
  }
  throw std::runtime_error("no padding chunk in the header list of " + path);
}

}  // namespace velmora::testing
