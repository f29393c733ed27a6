#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/datetime/date_serial.h"
#include "core/ports/file_services.h"
#include "core/stamps/stamp_choice.h"

namespace velmora {

// A file's three stamps in local time. A stamp has no value where the file system records none
// (a birth time), or where it was only checked.
struct FileDateTimes {
  std::optional<DateSerial> Creation;
  std::optional<DateSerial> LastWrite;
  std::optional<DateSerial> LastAccess;
};

// Opens path exclusively and makes each stamp a DateSerial, in the order creation, last write,
// last access. No value when the file cannot be opened or its stamps cannot be read (whyNot then
// says why). A stamp that MakeDateSerial refuses (one outside years 1 to 9999) raises
// StampConvertError, an EConvertError with MakeDateSerial's message that also names the stamp and
// its fields; the file is closed before it leaves, on every path.
std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              std::string& whyNot);

// The same, for the batch: only the chosen stamp is made a DateSerial. The other two are checked
// as MakeDateSerial checks them, in the same order, so that a stamp outside years 1 to 9999 raises
// the same error whichever it is; they keep no value.
std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampChoice chosen, std::string& whyNot);

// Whether the file opened is the batch's next entry, or another file of its group.
enum class OpenTurn { InTurn, OutOfTurn };

std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampChoice chosen, OpenTurn turn,
                                              std::string& whyNot);

// The same, keeping the file open: held takes it once its stamps are made, for what is read of it
// after them (its date taken). held is left empty when there are no stamps, and on an error.
std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampChoice chosen, OpenTurn turn,
                                              std::string& whyNot,
                                              std::unique_ptr<OpenedFile>& held);

// Which stamps become DateSerials: those a batch may name a file after.
struct StampsMade {
  bool Creation = false;
  bool LastWrite = false;
};

// The same for the stamps made, keeping the file open in held where it is given.
std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampsMade made, OpenTurn turn, std::string& whyNot,
                                              std::unique_ptr<OpenedFile>* held);

}  // namespace velmora
