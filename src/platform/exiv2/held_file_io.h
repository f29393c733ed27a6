#pragma once

#include <cstddef>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <string>
#include <string_view>

#include "platform/posix/read/held_file_reader.h"

namespace velmora::exiv2 {

// The part of a file exiv2 is let read: its first Length bytes (a window on its metadata, or the
// whole file), then Tail, bytes of the reader's own that end the metadata as the format ends a
// file.
struct FileWindow {
  std::uint64_t Length = 0;
  std::string Tail;  // bytes of the window's own after the file's first Length
};

// What the reads met, for the reason: exiv2 words every failed read alike.
struct ReadTrouble {
  int ReadError = 0;  // the errno of a read that failed
  bool OverBudget = false;
};

// exiv2's view of a file held open elsewhere: an exiv2 BasicIo over a HeldFileReader, read only.
// It behaves at its ends as exiv2's MemIo does, which read small files whole before (a read past
// the end reads what there is and sets eof, a seek past it fails and sets eof), so exiv2's
// readers find what they found there. At most budget bytes of the file are handed to exiv2; a
// read past that fails. exiv2 names it by path, the listed one, in its messages.
class HeldFileIo final : public Exiv2::BasicIo {
 public:
  // file, path and trouble outlive the object; fileSize is the size of the whole file.
  HeldFileIo(posix::HeldFileReader& file, FileWindow window, std::uint64_t fileSize,
             std::uint64_t budget, const std::string& path, ReadTrouble& trouble);
  ~HeldFileIo() override;
  HeldFileIo(const HeldFileIo&) = delete;
  HeldFileIo& operator=(const HeldFileIo&) = delete;

  int open() override;
  int close() override;
  long write(const Exiv2::byte* data, long count) override;
  long write(Exiv2::BasicIo& source) override;
  int putb(Exiv2::byte data) override;
  Exiv2::DataBuf read(long count) override;
  long read(Exiv2::byte* buffer, long count) override;
  int getb() override;
  void transfer(Exiv2::BasicIo& source) override;
  int seek(long offset, Position from) override;
  Exiv2::byte* mmap(bool writeable = false) override;
  int munmap() override;
  long tell() const override;
  std::size_t size() const override;
  bool isopen() const override;
  int error() const override;
  bool eof() const override;
  std::string path() const override;

 private:
  // Copies count bytes of the view at position into buffer; false when the file's read failed
  // or the budget is spent.
  bool Copy(std::uint64_t position, Exiv2::byte* buffer, std::size_t count);

  posix::HeldFileReader& file_;
  const FileWindow window_;
  const std::uint64_t fileSize_;
  const std::uint64_t size_;  // of the view: the window and its tail
  std::uint64_t budget_;      // what is left of it
  const std::string& path_;
  ReadTrouble& trouble_;
  std::uint64_t position_ = 0;
  bool eof_ = false;
  // The view as one block, for the readers that ask for a map of it (TIFF and the raw formats).
  void* map_ = nullptr;
  std::size_t mapLength_ = 0;
  std::string copy_;  // where the view is no map of the file
};

}  // namespace velmora::exiv2
