/*
 * Opens files for the date readers and checks them. IsRegularFile asks fstat of the descriptor,
 * not of a name. OpenRegularFileToRead opens read-only without blocking, then checks the opened
 * descriptor, so it judges what was opened, whatever the name meant before.
 */
#include "platform/posix/read/file_to_read.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/base/c_path.h"
#include "platform/posix/base/system_error_text.h"

namespace velmora::posix {

bool IsRegularFile(int descriptor, std::string& whyNot) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    whyNot = SystemErrorText(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    whyNot = NotRegularFileText(info.st_mode);
    return false;
  }
  return true;
}

UniqueDescriptor OpenRegularFileToRead(const std::string& path, std::string& whyNot) {
  // A path IsCPath refuses gets EINVAL, with no open tried.
  if (!IsCPath(path)) {
    whyNot = SystemErrorText(EINVAL);
    return UniqueDescriptor(-1);
  }
  UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) {
    whyNot = SystemErrorText(errno);
    return file;
  }
  // whyNot keeps IsRegularFile's reason.
  if (!IsRegularFile(file.Get(), whyNot)) {
    return UniqueDescriptor(-1);
  }
  return file;
}

}  // namespace velmora::posix
