#include "core/taken/takeout_names.h"

#include <algorithm>

#include "core/batch/media_kind.h"
#include "core/datetime/date_text_fields.h"

namespace velmora {

namespace {

constexpr std::string_view kJson = ".json";
constexpr std::string_view kSupplemental = ".supplemental-metadata";
constexpr std::size_t kCharactersBeforeJson = kTakeoutNameCharacters - kJson.size();

// The words Takeout appends to the stem of an edited copy, by the export's language (in UTF-8,
// written as bytes so that no build's character set changes them).
constexpr std::string_view kEditedWords[] = {
    "-edited",          // English
    "-bearbeitet",      // German
    "-modifi\xC3\xA9",  // French: "-modifié"
    "-editado",         // Spanish, Portuguese
    "-modificato",      // Italian
    "-bewerkt",         // Dutch
};

bool StartsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

std::size_t CharactersIn(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

// The first characters of text, at most limit of them, no character split.
std::string_view FirstCharacters(std::string_view text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (StartsCharacter(text[at]) && characters++ == limit) {
      return text.substr(0, at);
    }
  }
  return text;
}

struct NameParts {
  std::string_view Stem;
  std::string_view Extension;  // its dot included; empty for a name without one
};

NameParts PartsOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return {name, {}};
  }
  return {name.substr(0, dot), name.substr(dot)};
}

// The "(n)" a numbered copy's stem ends with, n one digit or more; empty for none.
std::string_view CopyNumberOf(std::string_view stem) {
  if (stem.size() < 4 || stem.back() != ')') {
    return {};
  }
  const std::size_t open = stem.rfind('(');
  if (open == std::string_view::npos || open == 0 || open + 2 == stem.size()) {
    return {};
  }
  for (std::size_t at = open + 1; at + 1 < stem.size(); ++at) {
    if (!IsDigit(stem[at])) {
      return {};
    }
  }
  return stem.substr(open);
}

void AddOnce(std::vector<TakeoutJsonCandidate>& names, std::string name, TakeoutJsonForm form) {
  const bool known = std::any_of(names.begin(), names.end(),
                                 [&](const TakeoutJsonCandidate& c) { return c.Name == name; });
  if (!known) {
    names.push_back(TakeoutJsonCandidate{std::move(name), form});
  }
}

}  // namespace

std::string_view TakeoutJsonSuffix(TakeoutJsonForm form) {
  return form == TakeoutJsonForm::Plain ? std::string_view(".json")
                                        : std::string_view(".supplemental-metadata.json");
}

std::string TakeoutJsonName(std::string_view name, TakeoutJsonForm form, bool cut) {
  std::string before(name);
  if (form == TakeoutJsonForm::Supplemental) {
    before += kSupplemental;
  }
  if (cut) {
    before.resize(FirstCharacters(before, kCharactersBeforeJson).size());
  }
  return before + std::string(kJson);
}

std::vector<TakeoutJsonCandidate> TakeoutJsonNamesOf(std::string_view name) {
  std::vector<TakeoutJsonCandidate> names;
  for (const TakeoutJsonForm form : {TakeoutJsonForm::Plain, TakeoutJsonForm::Supplemental}) {
    AddOnce(names, TakeoutJsonName(name, form, false), form);
    AddOnce(names, TakeoutJsonName(name, form, true), form);
  }
  const NameParts parts = PartsOf(name);
  const std::string_view number = CopyNumberOf(parts.Stem);
  if (number.empty()) {
    return names;
  }
  // NAME(1).EXT is the second file Takeout met named NAME.EXT; its JSON is that name's, numbered.
  std::string original(parts.Stem.substr(0, parts.Stem.size() - number.size()));
  original += parts.Extension;
  for (const TakeoutJsonForm form : {TakeoutJsonForm::Plain, TakeoutJsonForm::Supplemental}) {
    std::string before = original;
    if (form == TakeoutJsonForm::Supplemental) {
      before += kSupplemental;
    }
    const std::string numbered = std::string(number) + std::string(kJson);
    AddOnce(names, before + numbered, form);
    AddOnce(names, std::string(FirstCharacters(before, kCharactersBeforeJson)) + numbered, form);
    const std::size_t numberCharacters = CharactersIn(number);
    AddOnce(
        names,
        std::string(FirstCharacters(before, kCharactersBeforeJson - numberCharacters)) + numbered,
        form);
  }
  return names;
}

bool IsTakeoutJsonOf(std::string_view json, std::string_view name) {
  // The cheap test first: every candidate ends in ".json", and a batch asks of many names.
  if (json.size() <= kJson.size() || json.substr(json.size() - kJson.size()) != kJson) {
    return false;
  }
  const std::vector<TakeoutJsonCandidate> names = TakeoutJsonNamesOf(name);
  return std::any_of(names.begin(), names.end(),
                     [json](const TakeoutJsonCandidate& c) { return c.Name == json; });
}

std::optional<std::string> OriginalOfEditedCopy(std::string_view name) {
  const NameParts parts = PartsOf(name);
  for (const std::string_view word : kEditedWords) {
    if (parts.Stem.size() > word.size() &&
        parts.Stem.substr(parts.Stem.size() - word.size()) == word) {
      std::string original(parts.Stem.substr(0, parts.Stem.size() - word.size()));
      original += parts.Extension;
      return original;
    }
  }
  return std::nullopt;
}

bool IsMotionPhotoVideo(std::string_view name) {
  const std::string_view extension = PartsOf(name).Extension;
  if (extension.size() != 3 && extension.size() != 4) {
    return false;
  }
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  std::string word;
  for (const char c : extension) {
    word += upper(c);
  }
  return word == ".MP" || word == ".MP4";
}

bool IsJsonOfMotionPicture(std::string_view json, std::string_view video) {
  const std::string_view stem = PartsOf(video).Stem;
  if (json.size() <= stem.size() + 1 || json.substr(0, stem.size()) != stem ||
      json[stem.size()] != '.') {
    return false;
  }
  // The picture's name is the JSON's up to one of its later dots: try each, the shortest first,
  // as a name of its own that the JSON would belong to.
  for (std::size_t dot = json.find('.', stem.size() + 1); dot != std::string_view::npos;
       dot = json.find('.', dot + 1)) {
    const std::string_view picture = json.substr(0, dot);
    const std::string_view extension = PartsOf(picture).Extension;
    if (picture == video || IsVideoExtension(extension) || IsMotionPhotoVideo(picture)) {
      continue;
    }
    if (IsTakeoutJsonOf(json, picture)) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora
