#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/batch/batch_list.h"
#include "core/batch/file_services.h"
#include "core/batch/photo_date_service.h"
#include "core/batch/stamp_choice.h"
#include "core/naming/naming_context.h"
#include "core/path/path_split.h"

namespace velmora {

// What becomes of a file whose new name is taken: it keeps its own name (the first file wins),
// or it takes the first free numbered name (NumberedNames).
enum class CollisionChoice { Keep, Suffix };

// What the batch reads from the window (or the command's options). Nothing changes them while a
// batch runs, so one snapshot stands for reading the controls anew at every entry.
struct BatchSettings {
  std::string Pattern = "yyyymmddhhnnss";
  StampChoice Stamp = StampChoice::LastWrite;
  std::vector<std::string> Extensions = {"bmp", "jpg", "png"};  // without the dot, case for case
  CollisionChoice OnCollision = CollisionChoice::Keep;
};

// Told about every entry as the batch goes; the window ignores it, the command prints from it.
class BatchObserver {
 public:
  virtual ~BatchObserver() = default;
  virtual void Renamed(const std::string& path, const std::string& newPath) = 0;
  // A matching file that keeps its name: the move was refused, or the file could not be read.
  virtual void Kept(const std::string& path, const std::string& reason) = 0;
  // An entry whose extension matches no item.
  virtual void PassedOver(const std::string& path) = 0;
};

struct BatchSummary {
  std::size_t Renamed = 0;
  std::size_t Kept = 0;
  std::size_t PassedOver = 0;
};

// Runs the batch over every entry of list, in order, and empties the list at the end. An error
// (EConvertError for a stamp outside years 1 to 9999, of any entry) leaves at once and keeps the
// list whole; the entries before it stay processed. The caller shows the error.
// With photos, a matching file is named after the moment it was taken instead of the chosen
// stamp; its file-system stamps are still read first, under the same error rule, and a file
// without a usable date taken keeps its name.
BatchSummary RunRenameBatch(BatchList& list, const BatchSettings& settings, FileServices& files,
                            const NamingContext& naming, PathSyntax syntax,
                            BatchObserver* observer = nullptr, PhotoDateService* photos = nullptr);

}  // namespace velmora
