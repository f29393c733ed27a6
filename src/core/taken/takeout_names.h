#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// How a Google Takeout export names the JSON it writes beside each file, and which file takes its
// date from which JSON. Names are bytes, counted in UTF-8 characters where Takeout counts them.

// The two forms: NAME.EXT.json, and NAME.EXT.supplemental-metadata.json of later exports.
enum class TakeoutJsonForm { Plain, Supplemental };

// Takeout cuts the part before ".json" so that the whole name has at most this many characters:
// NAME.EXT.supplemental-metad.json, NAME.EXT.supp.json, or NAME.EX.json for a longer name.
inline constexpr std::size_t kTakeoutNameCharacters = 51;

// The name of the JSON of the file named name in form: whole, as velmora names a JSON it moves
// along with its file, or cut, as Takeout writes it.
std::string TakeoutJsonName(std::string_view name, TakeoutJsonForm form, bool cut);

// The suffix a JSON of form takes after its file's name.
std::string_view TakeoutJsonSuffix(TakeoutJsonForm form);

struct TakeoutJsonCandidate {
  std::string Name;
  TakeoutJsonForm Form = TakeoutJsonForm::Plain;
};

// The names that the JSON of the file named name may have, each once, in the order they are
// looked for: the plain form whole, then cut, then the supplemental form the same; for a
// numbered copy NAME(n).EXT, then those of NAME.EXT with its "(n)" before ".json", the cut counted
// before the number and with it.
std::vector<TakeoutJsonCandidate> TakeoutJsonNamesOf(std::string_view name);

// Whether json is one of TakeoutJsonNamesOf(name).
bool IsTakeoutJsonOf(std::string_view json, std::string_view name);

// The original of an edited copy, which Takeout gives no JSON of its own: "IMG_1-edited.jpg" is
// an edit of "IMG_1.jpg", and so is "-bearbeitet", "-modifié", "-editado", "-modificato" and
// "-bewerkt" in the export's other languages. None for any other name.
std::optional<std::string> OriginalOfEditedCopy(std::string_view name);

// Whether name is the video of a Motion Photo, NAME.MP or NAME.MP4 in any case, which takes its
// date from the JSON of its picture beside it.
bool IsMotionPhotoVideo(std::string_view name);

// Whether json, a name that begins with the video's stem and a dot, is the JSON of a picture of
// the Motion Photo whose video is named video: of a file named STEM.X... other than the video,
// and no video itself.
bool IsJsonOfMotionPicture(std::string_view json, std::string_view video);

}  // namespace velmora
