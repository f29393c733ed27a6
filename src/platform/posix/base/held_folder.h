#pragma once

#include <string>

namespace velmora::posix {

// Where a call finds a file: a folder descriptor (or AT_FDCWD) and the name below it.
struct PathAt {
  int Folder;
  const char* Name;
};

// The folder of a run of batch entries, opened once (O_PATH, so it needs no read access) and held
// while the entries that follow lie in it too; the calls then name each file by its last name
// alone, and the kernel does not walk the whole path again for every call.
//
// A relative name means what the whole path means as long as the folder stays where it was when
// its run began: the folder part is exactly the path's, a name below it may lead into subfolders
// or out with "..", as the whole path would. Paths the folder cannot stand for keep their whole
// path: one without a slash, one that ends in a slash, one too long for the kernel to take (the
// kernel refuses it whole, where the parts alone would pass).
class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // Where path is found: below the held folder, which is opened first when path lies in another.
  // False when that folder cannot be opened; error is then the errno of the open, which is the
  // one any call on the whole path would give.
  bool Find(const std::string& path, PathAt& at, int& error);

  // Where existing and target are found for a move: existing below the held folder when it lies
  // in it, and target too when it begins with its folder part; else each by its whole path.
  void FindMove(const std::string& existing, const std::string& target, PathAt& from, PathAt& to);

  // Closes the folder; the next path opens its own.
  void Release();

 private:
  // The length of path's folder part that the held folder can stand for; 0 when none.
  static std::size_t FolderLength(const std::string& path);
  bool Holds(const std::string& path, std::size_t folderLength) const;

  std::string path_;  // the folder part, its last slash included
  int descriptor_ = -1;
};

}  // namespace velmora::posix
