#pragma once

#include <cstddef>
#include <string_view>

#include "core/naming/system_locale.h"

namespace velmora {

// Which bytes end a folder name. Windows paths use backslash and colon; on POSIX the slash alone
// separates folders and backslash and colon are ordinary bytes of a name.
//
// DoubleByteCharacters: whether a delimiter or a dot can be the second byte of a double-byte
// character of the locale, and is then no delimiter or dot. On Windows it can (the backslash in
// cp932). Linux splits a path at every slash whatever the locale, no double-byte code page it
// knows has a slash or a dot as a second byte, and names come in UTF-8 from the desktop under any
// locale: read as lead and second bytes, a UTF-8 name would swallow the slash after it.
struct PathSyntax {
  std::string_view FolderDelimiters;
  bool DoubleByteCharacters;
};

inline constexpr PathSyntax kWindowsPathSyntax{"\\:", true};
inline constexpr PathSyntax kPosixPathSyntax{"/", false};

// Position, counted from 1, of the last byte of path that is in delimiters and is not the second
// byte of a double-byte character; 0 when there is none.
std::size_t LastDelimiter(std::string_view path, std::string_view delimiters,
                          const SystemLocale& locale);

// The path up to and including its last folder delimiter; empty when it has none.
std::string_view FolderPart(std::string_view path, PathSyntax syntax, const SystemLocale& locale);

// The path from its last dot to its end, where that dot stands after the last folder delimiter;
// empty otherwise. A name that ends in a dot has the extension part ".".
std::string_view ExtensionPart(std::string_view path, PathSyntax syntax,
                               const SystemLocale& locale);

}  // namespace velmora
