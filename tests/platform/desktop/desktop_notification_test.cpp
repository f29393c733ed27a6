/*
 * Tests for the notification helpers: ValidUtf8 and BodyMarkup on fixed strings, and
 * ShowNotification against a recorder put first on PATH. PathSetTo swaps PATH for one test and
 * puts the saved value back in its destructor, so each test reaches only its own recorder or none.
 */
#include "platform/desktop/desktop_notification.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/notification_recorder.h"
#include "platform/posix/test_files.h"

// Notifications through notify-send, replaced by a recorder on PATH: no notification server can
// run here. And the text they carry, which the session bus takes as UTF-8 only.

namespace velmora::desktop {
namespace {

struct TextCase {
  const char* Name;
  std::string Text;
  std::string Want;
};

// U+FFFD in UTF-8, what each rejected byte becomes.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(ValidUtf8, KeepsWholeCharactersAndReplacesEveryOtherByte) {
  // A rejected sequence is not merged into one replacement: each of its bytes gets its own. So the
  // overlong C0 AF gives two, the surrogate three and the cut E5 86 two, while F4 8F BF BF, the
  // highest code point, is kept whole.
  const TextCase cases[] = {
      {"ASCII", "IMG_0001.JPG", "IMG_0001.JPG"},
      {"two, three and four bytes", "\xC3\xA9 写真 \xF0\x9F\x93\xB7",
       "\xC3\xA9 写真 \xF0\x9F\x93\xB7"},
      {"Latin-1", "caf\xE9.jpg", "caf" + kReplacement + ".jpg"},
      {"a lone continuation", "a\x80z", "a" + kReplacement + "z"},
      {"an overlong slash", "\xC0\xAF", kReplacement + kReplacement},
      {"a surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"past U+10FFFF", "\xF4\x90\x80\x80",
       kReplacement + kReplacement + kReplacement + kReplacement},
      {"the highest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"cut at the end", "\xE5\x86", kReplacement + kReplacement},
      {"bytes no UTF-8 has", "\xFF\xFE", kReplacement + kReplacement},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ValidUtf8(c.Text), c.Want) << c.Name;
  }
}

TEST(BodyMarkup, ShowsMarkupCharactersAsThemselves) {
  EXPECT_EQ(BodyMarkup("kept a&b <1>.jpg"), "kept a&amp;b &lt;1&gt;.jpg");
  // The UTF-8 repair comes first and the escaping after it; a newline is left as it is.
  EXPECT_EQ(BodyMarkup("\xFF&\n"), kReplacement + "&amp;\n");
}

// PATH of this test program, for one test.
class PathSetTo {
 public:
  // Saves the current PATH before overwriting it.
  explicit PathSetTo(const std::string& path) : old_(std::getenv("PATH")) {
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathSetTo() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(ShowNotification, HandsTheTextToNotifySendAsItsOwnArguments) {
  const testing::NotificationRecorder recorder;
  const PathSetTo path(recorder.Bin());
  // The summary begins with '-' and the body holds '&'; the last field set to true is expected to
  // give --urgency=critical.
  const Notification notification{"Velmora", "velmora", "-3 renamed, 1 kept\n\xFF",
                                  "kept /a/b&c.jpg: its name is taken", true};

  EXPECT_TRUE(ShowNotification(notification));

  const std::vector<testing::NotificationRecorder::Call> calls = recorder.Calls();
  ASSERT_EQ(calls.size(), 1U);
  // The "--" keeps the summary from being read as an option; the summary gets only the UTF-8
  // repair, the body the markup escaping too.
  EXPECT_EQ(calls[0].Args,
            (std::vector<std::string>{"--app-name=Velmora", "--icon=velmora", "--urgency=critical",
                                      "--", "-3 renamed, 1 kept\n" + kReplacement,
                                      "kept /a/b&amp;c.jpg: its name is taken"}));
}

TEST(ShowNotification, SaysWhenNoneCouldBeShown) {
  const Notification notification{"Velmora", "velmora", "done", "", false};
  {
    // Exit status 1, as notify-send gives when it finds no server: the call is still made once,
    // but ShowNotification reports false.
    const testing::NotificationRecorder failing(1);
    const PathSetTo path(failing.Bin());
    EXPECT_FALSE(ShowNotification(notification)) << "notify-send found no server";
    ASSERT_EQ(failing.Calls().size(), 1U);
    // Args[2] is the urgency; the false flag gives normal.
    EXPECT_EQ(failing.Calls()[0].Args[2], "--urgency=normal");
  }
  const testing::TempFolder empty;
  // An empty folder as PATH, so no notify-send can be found at all.
  const PathSetTo path(empty.Path());
  EXPECT_FALSE(ShowNotification(notification)) << "no notify-send";
}

}  // namespace
}  // namespace velmora::desktop
