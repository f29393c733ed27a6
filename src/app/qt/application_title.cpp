/*
 * Turns a program path into an error-box title by dropping the directory and everything from the
 * first dot, then lower-casing ASCII letters.
 */
#include "app/qt/application_title.h"

#include "app/qt/utf8_sequence.h"

namespace velmora {

std::string ApplicationTitle(std::string_view programFile) {
  std::string_view name = programFile;
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    name = name.substr(0, dot);
  }
  std::string title(name);
  // Starting after the first UTF-8 sequence leaves that character as it is: "/opt/VELMORA.bin"
  // gives "Velmora".
  for (std::size_t i = utf8::LeadingSequenceLength(name); i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

}  // namespace velmora
