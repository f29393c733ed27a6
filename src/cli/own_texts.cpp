#include "cli/own_texts.h"

#include <algorithm>

#include "core/errors/resource_strings.h"

namespace velmora::cli {

OwnTexts::OwnTexts(HostServices& host) {
  for (const char* own : resource_strings::kAll) {
    std::string encoded = host.EncodeOwnText(own);
    if (encoded != own) {
      texts_.push_back(Text{own, std::move(encoded)});
    }
  }
}

void OwnTexts::Encode(std::string& text, std::size_t from) const {
  // A resource string that the locale writes otherwise holds a byte past ASCII, so a text without
  // one (every reason of the batch but a refused date) has nothing to replace.
  from = std::min(from, text.size());
  const auto beyondAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  if (texts_.empty() ||
      std::none_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), beyondAscii)) {
    return;
  }
  for (const Text& own : texts_) {
    for (std::size_t at = text.find(own.Own, from); at != std::string::npos;
         at = text.find(own.Own, at + own.Encoded.size())) {
      text.replace(at, own.Own.size(), own.Encoded);
    }
  }
}

}  // namespace velmora::cli
