#pragma once

// The cases of the tests that run one batch two ways (files opened or dates read ahead, and all
// in turn) and compare what each run left: a case makes its files, and a run leaves its report
// and the files of its folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/posix/test_files.h"

namespace velmora::testing {

// Makes a case's files in folder and gives the batch's entries, as names below it.
using CaseFiles = std::function<std::vector<std::string>(const std::string& folder)>;

// What a batch told, and the names and contents it left.
struct BatchResult {
  std::vector<std::string> Lines;
  std::vector<std::string> Files;
};

// The entries that make gives, as paths below folder.
inline std::vector<std::string> CaseEntries(const CaseFiles& make, const std::string& folder) {
  std::vector<std::string> entries;
  for (const std::string& name : make(folder)) {
    entries.push_back(folder + "/" + name);
  }
  return entries;
}

// The names in folder, a regular file's followed by " = " and what shown makes of its content.
// No lock of the batch outlives it: each file can be locked again.
inline std::vector<std::string> FilesLeft(
    const std::string& folder, const char* caseName,
    const std::function<std::string(const std::string&)>& shown) {
  std::vector<std::string> files;
  for (const std::string& name : NamesIn(folder)) {
    const std::string path = folder + "/" + name;
    std::string line = name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      line += " = " + shown(ReadFile(path));
      EXPECT_TRUE(HeldFile(path).Lock()) << caseName << ": " << name;
    }
    files.push_back(line);
  }
  return files;
}

}  // namespace velmora::testing
