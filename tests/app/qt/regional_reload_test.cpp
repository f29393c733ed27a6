// A change of the desktop's settings reloads the regional values: the running window, told of
// the change, names the files of its next drop by the user's locale as it now stands.
#include <gtest/gtest.h>

#include <locale.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "drag_helper.h"
#include "form_fixture.h"
#include "temp_files.h"

namespace velmora::testing {
namespace {

class RegionalReloadTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
    const char* old = std::getenv("LC_ALL");
    saved_ = old != nullptr ? std::make_unique<std::string>(old) : nullptr;
  }
  void TearDown() override {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    NotifySettingsChange();  // the next test starts from the values of its own environment
    FormTest::TearDown();
  }

  // What the platform theme sends every top-level window when the desktop's settings change.
  void NotifySettingsChange() {
    QEvent notice(QEvent::ThemeChange);
    QCoreApplication::sendEvent(Form().windowHandle(), &notice);
  }

  // Drops a new file last written on the given day of January 2024 at 09:03:07.
  void DropNewFile(int day) {
    const std::string path = In("IMG_" + std::to_string(day) + ".jpg");
    MakeFile(path, {2024, 1, day, 9, 3, 7});
    const std::unique_ptr<QMimeData> mime(FileDragData({path}));
    DragAndDrop(*mime, *Form().ListBox1, QPoint(100, 90));
    QCoreApplication::processEvents();
  }

  std::string In(const std::string& name) const {
    return folder_.path().toStdString() + "/" + name;
  }

  QTemporaryDir folder_;
  std::unique_ptr<std::string> saved_;
};

TEST_F(RegionalReloadTest, NextDropAfterTheNoticeUsesTheNewLocale) {
  Form().Edit1->setText(QStringLiteral("ggge mmmm"));
  setenv("LC_ALL", "en_US.UTF-8", 1);
  NotifySettingsChange();
  DropNewFile(5);
  EXPECT_TRUE(Exists(In("AD24 January.jpg")));

  // The locale changed, but no notice came yet: the drop names by the values loaded before, so
  // the file would take the name the first one got and keeps its own.
  setenv("LC_ALL", "ja_JP.UTF-8@calendar=japanese", 1);
  DropNewFile(6);
  EXPECT_TRUE(Exists(In("IMG_6.jpg")));
  EXPECT_FALSE(Exists(In("令和6 1月.jpg")));

  NotifySettingsChange();
  DropNewFile(7);
  EXPECT_TRUE(Exists(In("令和6 1月.jpg")));
  EXPECT_FALSE(Exists(In("IMG_7.jpg")));
}

TEST_F(RegionalReloadTest, ApplicationWideNoticeReloadsToo) {
  Form().Edit1->setText(QStringLiteral("mmmm"));
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  QEvent notice(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &notice);
  DropNewFile(8);
  EXPECT_TRUE(Exists(In("Januar.jpg")));
}

// Under a GBK locale the pattern typed into the window is written in GBK, the character set the
// names come in, so the literal and the month name form one valid GBK name.
TEST_F(RegionalReloadTest, ThePatternIsTakenInTheLocalesCharacterSet) {
  // GBK exists only where it was generated (locale-gen), which a build machine need not have done.
  locale_t gbk = newlocale(LC_ALL_MASK, "zh_CN.GBK", static_cast<locale_t>(nullptr));
  if (gbk == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "the C library has no zh_CN.GBK";
  freelocale(gbk);
  Form().Edit1->setText(QStringLiteral("'\u5E74'yyyy mmmm"));  // 年
  setenv("LC_ALL", "zh_CN.GBK", 1);
  NotifySettingsChange();
  DropNewFile(9);
  const std::string renamed =
      In("\xC4\xEA"
         "2024 \xD2\xBB\xD4\xC2.jpg");  // 年2024 一月
  EXPECT_TRUE(Exists(renamed));
  std::remove(renamed.c_str());  // QTemporaryDir cannot name a file that is not UTF-8
}

}  // namespace
}  // namespace velmora::testing
