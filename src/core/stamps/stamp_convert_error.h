#pragma once

#include <string>
#include <utility>

#include "core/errors/exception.h"
#include "core/ports/file_services.h"
#include "core/stamps/file_stamp.h"

namespace velmora {

// A file's stamp that no DateSerial holds (a year past 9999), as the batch raises it. Message()
// is MakeDateSerial's own text, unchanged, because that is all the window's error box shows; the
// file (the entry, or another member of its group), which stamp it was and its fields travel
// beside the message, for a caller that names them to the user (the command).
class StampConvertError final : public EConvertError {
 public:
  StampConvertError(const EConvertError& refused, std::string path, FileStamp stamp,
                    const LocalStampFields& fields)
      : EConvertError(refused.Message()), path_(std::move(path)), stamp_(stamp), fields_(fields) {}

  const std::string& Path() const noexcept { return path_; }
  FileStamp Stamp() const noexcept { return stamp_; }
  const LocalStampFields& Fields() const noexcept { return fields_; }

 private:
  std::string path_;
  FileStamp stamp_;
  LocalStampFields fields_;
};

}  // namespace velmora
