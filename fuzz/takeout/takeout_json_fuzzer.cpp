// Arbitrary bytes as the text of a Takeout JSON and as a file's name: the JSON's reader must
// give a count of seconds or a reason for every text and raise nothing, however deep or large
// the text; the core's tables must give a valid date from a name or none, and names of JSONs
// that end in ".json".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/stamps/stamp_date_serial.h"
#include "core/taken/name_date.h"
#include "core/taken/takeout_names.h"
#include "platform/takeout/takeout_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const velmora::takeout::TakeoutTime time = velmora::takeout::ReadTakeoutTime(text);
  if (time.Seconds.has_value() == !time.WhyNot.empty()) std::abort();

  if (const std::optional<velmora::LocalStampFields> date = velmora::DateInName(text)) {
    velmora::MakeStampDateSerial(*date);  // raises for any date that is none
  }
  const std::string_view name = text.substr(0, 300);
  for (const velmora::TakeoutJsonCandidate& json : velmora::TakeoutJsonNamesOf(name)) {
    if (json.Name.size() < 5 || json.Name.compare(json.Name.size() - 5, 5, ".json") != 0) {
      std::abort();
    }
  }
  velmora::OriginalOfEditedCopy(name);
  velmora::IsJsonOfMotionPicture(name, name.substr(0, name.size() / 2));
  return 0;
}
