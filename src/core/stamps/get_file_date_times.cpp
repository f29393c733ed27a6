/*
 * Reads a file's stamps through FileServices and turns them into DateSerials. Every public
 * overload calls ReadDateTimes, and they differ only in which stamps are made (the rest are only
 * checked), how the file is opened, and whether the open file is handed back through held.
 * ReadDateTimes opens the file, reads its stamp fields, then takes creation (where present), last
 * write and last access in that order. Any EConvertError is raised again as a StampConvertError
 * that names the path and the stamp.
 */
#include "core/stamps/get_file_date_times.h"

#include <memory>
#include <utility>

#include "core/stamps/stamp_convert_error.h"
#include "core/stamps/stamp_date_serial.h"

namespace velmora {

namespace {

// Which stamps become values; the rest are checked only.
struct MadeStamps {
  bool Creation;
  bool LastWrite;
  bool LastAccess;
};

// held may be null; it is written only after every stamp has passed, so an early return or a throw
// from take leaves it untouched.
std::optional<FileDateTimes> ReadDateTimes(const std::string& path, FileServices& files,
                                           MadeStamps made, OpenTurn turn, std::string& whyNot,
                                           std::unique_ptr<OpenedFile>* held) {
  // The opened file closes as it goes out of scope, also when MakeDateSerial raises.
  FileOpening& opening = files.Opening();
  // InTurn opens exclusively; OutOfTurn is for another file of the entry's group. A null result
  // means no file, with whyNot handed to the opener for the reason.
  std::unique_ptr<OpenedFile> file = turn == OpenTurn::InTurn ? opening.OpenExclusive(path, whyNot)
                                                              : opening.OpenOutOfTurn(path, whyNot);
  if (!file) {
    return std::nullopt;
  }
  // Creation is optional in the fields, while last write and last access are taken as always
  // present.
  const std::optional<FileStampFields> fields = file->ReadStamps(whyNot);
  if (!fields) {
    return std::nullopt;
  }
  FileDateTimes stamps;
  // Makes or only checks one stamp; the check raises as the conversion would, so an unchosen stamp
  // out of range still ends the call with a throw.
  const auto take = [&path](const LocalStampFields& stamp, FileStamp which, bool make,
                            std::optional<DateSerial>& out) {
    try {
      if (make) {
        out = MakeStampDateSerial(stamp);
      } else {
        CheckStampDateSerial(stamp);
      }
    } catch (const EConvertError& refused) {
      // Only here is it known which stamp of which file it was.
      throw StampConvertError(refused, path, which, stamp);
    }
  };
  // A missing creation stamp is skipped, which leaves stamps.Creation empty even when
  // made.Creation is true.
  if (fields->Creation) {
    take(*fields->Creation, FileStamp::Creation, made.Creation, stamps.Creation);
  }
  // The order matters: a throw here means last access is never examined, so the error names the
  // first bad stamp in creation, last write, last access order.
  take(fields->LastWrite, FileStamp::LastWrite, made.LastWrite, stamps.LastWrite);
  take(fields->LastAccess, FileStamp::LastAccess, made.LastAccess, stamps.LastAccess);
  // Reached only when no stamp threw, so held never receives a file whose stamps failed.
  if (held != nullptr) {
    *held = std::move(file);
  }
  return stamps;
}

}  // namespace

std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              std::string& whyNot) {
  // All three stamps are made, last access included, which no batch overload below makes.
  return ReadDateTimes(path, files, MadeStamps{true, true, true}, OpenTurn::InTurn, whyNot,
                       nullptr);
}

std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampChoice chosen, std::string& whyNot) {
  return GetFileDateTimes(path, files, chosen, OpenTurn::InTurn, whyNot);
}

std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampChoice chosen, OpenTurn turn,
                                              std::string& whyNot) {
  // For example, StampChoice::LastWrite gives MadeStamps{false, true, false}, so creation and last
  // access are only checked.
  const bool creation = chosen == StampChoice::Creation;
  return ReadDateTimes(path, files, MadeStamps{creation, !creation, false}, turn, whyNot, nullptr);
}

std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampChoice chosen, OpenTurn turn,
                                              std::string& whyNot,
                                              std::unique_ptr<OpenedFile>& held) {
  // Cleared first so that held is empty on every failure, because ReadDateTimes fills it only at
  // the end.
  held.reset();
  const bool creation = chosen == StampChoice::Creation;
  return ReadDateTimes(path, files, MadeStamps{creation, !creation, false}, turn, whyNot, &held);
}

std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampsMade made, OpenTurn turn, std::string& whyNot,
                                              std::unique_ptr<OpenedFile>* held) {
  // held is optional here; where it is given, it is cleared for the same reason as in the
  // reference overload.
  if (held != nullptr) {
    held->reset();
  }
  // Last access is never made here, only checked.
  return ReadDateTimes(path, files, MadeStamps{made.Creation, made.LastWrite, false}, turn, whyNot,
                       held);
}

}  // namespace velmora
