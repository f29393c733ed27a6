#include "core/batch/rename_batch.h"

#include <optional>
#include <string_view>

#include "core/batch/get_file_date_times.h"
#include "core/batch/numbered_names.h"
#include "core/batch/photo_date.h"
#include "core/naming/format_date_serial.h"

namespace velmora {

namespace {

// The reason given for a file named after its creation stamp when it has none.
constexpr char kNoCreationStamp[] = "the file system records no creation time for this file";

bool MatchesAnExtension(std::string_view extensionPart,
                        const std::vector<std::string>& extensions) {
  // Case for case and byte for byte: the part is "." followed by the item, or it is no match.
  if (extensionPart.empty() || extensionPart.front() != '.') {
    return false;
  }
  const std::string_view afterDot = extensionPart.substr(1);
  for (const std::string& item : extensions) {
    if (afterDot == item) {
      return true;
    }
  }
  return false;
}

// Tells the file services that the batch is over, however it ends.
class BatchEnd {
 public:
  explicit BatchEnd(FileServices& files) : files_(files) {}
  ~BatchEnd() { Now(); }
  BatchEnd(const BatchEnd&) = delete;
  BatchEnd& operator=(const BatchEnd&) = delete;

  void Now() {
    if (!ended_) {
      ended_ = true;
      files_.EndBatch();
    }
  }

 private:
  FileServices& files_;
  bool ended_ = false;
};

}  // namespace

BatchSummary RunRenameBatch(BatchList& list, const BatchSettings& settings, FileServices& files,
                            const NamingContext& naming, PathSyntax syntax, BatchObserver* observer,
                            PhotoDateService* photos) {
  BatchEnd end(files);
  files.BeginBatch(list);
  BatchSummary summary;
  NumberedNames numbered;
  // The count is read once: it covers the entries an ended batch left and those just appended.
  const std::size_t count = list.Count();
  for (std::size_t index = 0; index < count; ++index) {
    const std::string path = list.Entry(index);
    // Every listed file is opened and its stamps made before the extension test, so a stamp that
    // no date can hold ends the batch even for a file that would keep its name.
    std::string whyNot;
    const std::optional<FileDateTimes> stamps =
        GetFileDateTimes(path, files, settings.Stamp, whyNot);

    const std::string_view extensionPart = ExtensionPart(path, syntax, naming.Locale);
    if (!MatchesAnExtension(extensionPart, settings.Extensions)) {
      ++summary.PassedOver;
      if (observer != nullptr) {
        observer->PassedOver(path);
      }
      continue;
    }

    std::optional<DateSerial> chosen;
    if (stamps && photos != nullptr) {
      chosen = GetPhotoDate(path, *photos, whyNot);
    } else if (stamps) {
      chosen = settings.Stamp == StampChoice::Creation ? stamps->Creation
                                                       : std::optional(stamps->LastWrite);
      if (!chosen) {
        whyNot = kNoCreationStamp;
      }
    }
    if (!chosen) {
      ++summary.Kept;
      if (observer != nullptr) {
        observer->Kept(path, whyNot);
      }
      continue;
    }

    // The new path is used as it comes: a folder delimiter in the formatted text leads into a
    // subfolder, and whatever the file system refuses is a refused move.
    std::string newPath(FolderPart(path, syntax, naming.Locale));
    newPath += FormatDateSerial(settings.Pattern, *chosen, naming);
    const std::size_t stemSize = newPath.size();
    newPath += extensionPart;
    MoveOutcome outcome = files.Move(path, newPath);
    // A file that bears its new name already keeps it rather than move on to a numbered one.
    if (settings.OnCollision == CollisionChoice::Suffix && outcome.TargetExists &&
        newPath != path) {
      outcome = numbered.Move(files, path, newPath, stemSize);
    }
    if (outcome.Moved) {
      ++summary.Renamed;
      if (observer != nullptr) {
        observer->Renamed(path, newPath);
      }
    } else {
      ++summary.Kept;
      if (observer != nullptr) {
        observer->Kept(path, outcome.WhyNot);
      }
    }
  }
  // Services that read the list ahead of the batch are done with it before it is emptied.
  end.Now();
  list.Clear();
  return summary;
}

}  // namespace velmora
