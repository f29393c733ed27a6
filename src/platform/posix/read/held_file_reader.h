#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::posix {

// A regular file that someone else holds open, read the way the date readers read it: by pread
// on the descriptor, never by a second open of its name and never by a move of its offset. The
// first bytes come in one read, which holds the whole of a small photo or clip; the rest is read
// where a reader asks for it, a small read taking a block at once so that a parser that reads a
// byte at a time does not make a system call a byte.
//
// Not thread-safe: one reader a file and a thread.
class HeldFileReader {
 public:
  // What the first read takes: a small file whole, a JPEG's metadata segments mostly.
  static constexpr std::size_t kHeadBytes = 16 * 1024;
  // What a small read beyond the head takes.
  static constexpr std::size_t kBlockBytes = 4 * 1024;

  // The caller keeps descriptor open while the reader is in use, and closes it.
  explicit HeldFileReader(int descriptor = -1);
  HeldFileReader(const HeldFileReader&) = delete;
  HeldFileReader& operator=(const HeldFileReader&) = delete;

  // Reads descriptor from now on, as a reader made for it would; the memory of the last file's
  // reads is kept for the next, which a reader of many small files would otherwise allocate
  // and free for each.
  void Reset(int descriptor);

  // Reads the first bytes; false on a read error, whyNot then saying why in the system's words.
  bool ReadHead(std::string& whyNot);
  // The first bytes, fewer when the file is shorter.
  std::string_view Head() const { return {head_.get(), headSize_}; }

  // The size of the file. Known from the head when the head holds all of it; otherwise asked
  // of the system once, which also tells a descriptor that is no regular file. None when it
  // cannot be told; whyNot then says why.
  std::optional<std::uint64_t> Size(std::string& whyNot);

  // Reads up to count bytes at offset into buffer: fewer at the end of the file, taken from the
  // head or the last block where they lie there. -1 when a read fails; ReadError() then holds
  // its errno, and what was read before it is lost.
  std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
  int ReadError() const { return readError_; }

  // The bytes the system handed over for this file so far, the head's included.
  std::uint64_t BytesRead() const { return bytesRead_; }
  int Descriptor() const { return descriptor_; }

 private:
  // pread until count bytes or the end of the file; -1 on an error.
  std::int64_t ReadFromFile(std::uint64_t offset, char* buffer, std::size_t count);

  int descriptor_;
  // Not zeroed first: every byte of them that is used was read.
  std::unique_ptr<char[]> head_;
  std::size_t headSize_ = 0;
  std::optional<std::uint64_t> size_;
  std::optional<std::uint64_t> end_;  // where a read came back short: the end of the file
  std::unique_ptr<char[]> block_;     // bytes [blockOffset_, blockOffset_ + blockSize_)
  std::size_t blockSize_ = 0;
  std::uint64_t blockOffset_ = 0;
  std::uint64_t bytesRead_ = 0;
  int readError_ = 0;
};

}  // namespace velmora::posix
