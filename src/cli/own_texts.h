#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/host_services.h"

namespace velmora::cli {

// The program's own texts that are not ASCII (the resource strings), in the character set of the
// locale the command runs under. A message of the command mixes them with paths and names, which
// are bytes and never converted, so only the resource strings in a message are replaced; the
// command's other texts are ASCII and the same in every set it can meet.
class OwnTexts {
 public:
  explicit OwnTexts(HostServices& host);

  // Replaces each resource string in text, from the byte at from on, by its encoded form.
  void Encode(std::string& text, std::size_t from = 0) const;
  std::string Encoded(std::string text) const {
    Encode(text);
    return text;
  }

 private:
  struct Text {
    std::string_view Own;
    std::string Encoded;
  };
  std::vector<Text> texts_;  // only those the locale writes otherwise
};

}  // namespace velmora::cli
