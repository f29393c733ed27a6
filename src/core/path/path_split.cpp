#include "core/path/path_split.h"

namespace velmora {

namespace {

// Whether the byte at index (from 0) is the second byte of a double-byte character. The lead
// bytes right before it pair up from the first of their run: an odd run leaves its last lead byte
// open, and that one takes this byte with it. Only the run matters, since the byte before the
// run, lead-free, always ends a character.
bool IsSecondByte(std::string_view path, std::size_t index, const SystemLocale& locale) {
  if (!locale.FarEastLocale) {
    return false;
  }
  std::size_t run = 0;  // [0, index]
  while (run < index && locale.IsLeadByte(static_cast<unsigned char>(path[index - run - 1]))) {
    ++run;
  }
  return run % 2 == 1;
}

// Scans from the end, so the usual path costs a look at its last name only. A delimiter that is
// the second byte of a character is passed over together with its lead byte.
template <typename IsDelimiter>
std::size_t LastDelimiterWhere(std::string_view path, const SystemLocale& locale,
                               IsDelimiter isDelimiter) {
  std::size_t position = path.size();  // counted from 1; 0 once the path is used up
  while (position > 0) {
    const std::size_t index = position - 1;
    if (isDelimiter(path[index])) {
      if (!IsSecondByte(path, index, locale)) {
        return position;
      }
      --position;
    }
    --position;
  }
  return 0;
}

// The delimiter sets hold one or two bytes and are asked about every byte of a path: compared in
// place, not through a library search for each byte.
bool IsOneOf(char byte, std::string_view set) {
  for (const char member : set) {
    if (byte == member) {
      return true;
    }
  }
  return false;
}

// The locale a path of that syntax is read by: one without lead bytes where the syntax has no
// double-byte characters.
const SystemLocale& LocaleOf(PathSyntax syntax, const SystemLocale& locale) {
  static constexpr SystemLocale kSingleByte{};
  return syntax.DoubleByteCharacters ? locale : kSingleByte;
}

}  // namespace

std::size_t LastDelimiter(std::string_view path, std::string_view delimiters,
                          const SystemLocale& locale) {
  if (!locale.FarEastLocale && delimiters.size() == 1) {
    // No second bytes to pass over: the library's backward search for one byte, at about half
    // the cost of the scan below, for the folder part the batch takes of every path.
    const std::size_t index = path.rfind(delimiters.front());
    return index == std::string_view::npos ? 0 : index + 1;
  }
  return LastDelimiterWhere(path, locale,
                            [delimiters](char byte) { return IsOneOf(byte, delimiters); });
}

std::string_view FolderPart(std::string_view path, PathSyntax syntax, const SystemLocale& locale) {
  return path.substr(0, LastDelimiter(path, syntax.FolderDelimiters, LocaleOf(syntax, locale)));
}

std::string_view ExtensionPart(std::string_view path, PathSyntax syntax,
                               const SystemLocale& locale) {
  // The dot joins the folder delimiters in one search, so a dot inside a folder name loses to the
  // delimiter that follows it.
  const std::size_t position = LastDelimiterWhere(
      path, LocaleOf(syntax, locale),
      [syntax](char byte) { return byte == '.' || IsOneOf(byte, syntax.FolderDelimiters); });
  if (position == 0 || path[position - 1] != '.') {
    return {};
  }
  return path.substr(position - 1);
}

}  // namespace velmora
