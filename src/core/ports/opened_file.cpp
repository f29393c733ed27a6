/*
 * Gives OpenedFile's default date taken, which leaves the held file unused and lets photos open
 * path itself.
 */
#include "core/ports/opened_file.h"

#include "core/ports/photo_date_service.h"

namespace velmora {

std::optional<LocalStampFields> OpenedFile::TakenAt(const std::string& path,
                                                    PhotoDateService& photos, std::string& whyNot) {
  return photos.TakenAt(path, whyNot);
}

}  // namespace velmora
