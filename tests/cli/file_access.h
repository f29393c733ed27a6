#pragma once

// A folder that the command cannot read, also when the tests run as root: root reads a folder of
// mode 000 through the capabilities that override file permissions, so the command's process
// gives them up before it starts.

#include <dirent.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace velmora::testing {

// Drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from this process and from every program it
// starts (root regains the bounding set on exec, so they go from there too). Without the right to
// drop them (no CAP_SETPCAP) nothing changes, and nothing needs to: such a process lacks them.
inline void DropFileAccessOverride() {
  ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) {
    return;
  }
  const std::uint32_t kept = ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
  data[0].effective &= kept;
  data[0].permitted &= kept;
  data[0].inheritable &= kept;
  ::syscall(SYS_capset, &header, data);
}

// Whether a process that has dropped the overrides is refused the listing of folder.
inline bool UnreadableWithoutOverride(const std::string& folder) {
  const pid_t child = ::fork();
  if (child == 0) {
    DropFileAccessOverride();
    DIR* opened = ::opendir(folder.c_str());
    ::_exit(opened == nullptr ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace velmora::testing
