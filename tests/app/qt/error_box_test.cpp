// Errors that escape the handling of an event end in the error box: titled after the program
// file, the message by the period rule, the error icon and one OK button, the main window
// blocked while it is open and the focus back where it was afterwards; the program runs on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "app/qt/application_title.h"
#include "app/qt/program_file.h"
#include "core/errors/exception.h"
#include "error_box_watcher.h"
#include "form_fixture.h"

namespace velmora::testing {
namespace {

// An object whose handling of its event raises what it is given, as a handler of the program's
// would.
class Raiser : public QObject {
 public:
  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  explicit Raiser(std::function<void()> raise) : raise_(std::move(raise)) {}
  bool event(QEvent* event) override {
    if (event->type() != Type()) return QObject::event(event);
    ++handled_;
    raise_();
    return true;
  }
  int Handled() const { return handled_; }

 private:
  std::function<void()> raise_;
  int handled_ = 0;
};

void RaiseThroughTheEventLoop(std::function<void()> raise) {
  Raiser raiser(std::move(raise));
  QCoreApplication::postEvent(&raiser, new QEvent(Raiser::Type()));
  QCoreApplication::sendPostedEvents(&raiser, Raiser::Type());
  ASSERT_EQ(raiser.Handled(), 1);
}

struct PeriodCase {
  const char* Name;
  std::string Message;
  std::string Shown;
};

void PrintTo(const PeriodCase& c, std::ostream* out) {
  *out << c.Name;
}

class ErrorBoxTextTest : public FormTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(ErrorBoxTextTest, ShowsTheMessageByThePeriodRule) {
  ErrorBoxWatcher watcher;
  RaiseThroughTheEventLoop([] { throw EConvertError(GetParam().Message); });
  ASSERT_EQ(watcher.Seen().size(), 1U);
  EXPECT_EQ(watcher.Seen()[0].Text.toStdString(), GetParam().Shown);
  EXPECT_EQ(watcher.Seen()[0].TextFormat, Qt::PlainText) << "a message is never read as markup";
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(PeriodCase{"EndsInAPeriod", "Disk full.", "Disk full."},
                      PeriodCase{"EndsInALetter", "Disk full", "Disk full."},
                      PeriodCase{"EndsInAJapaneseFullStop", "変換できません。",
                                 "変換できません。."},
                      PeriodCase{"EndsInAJapaneseLetter", "日付に変換できない値が渡されました",
                                 "日付に変換できない値が渡されました."},
                      PeriodCase{"EndsInAnExclamationMark", "Stop!", "Stop!"},
                      PeriodCase{"EndsInAColon", "Reason:", "Reason:."},
                      PeriodCase{"Empty", "", ""},
                      PeriodCase{"MarkupIsShownAsItIs", "<b>a.jpg</b>", "<b>a.jpg</b>."}),
    [](const ::testing::TestParamInfo<PeriodCase>& row) { return std::string(row.param.Name); });

class ErrorBoxTest : public FormTest {};

TEST_F(ErrorBoxTest, IsAModalErrorBoxTitledAfterTheProgramFile) {
  ErrorBoxWatcher watcher;
  RaiseThroughTheEventLoop([] { throw EConvertError("x"); });
  ASSERT_EQ(watcher.Seen().size(), 1U);
  const SeenBox& box = watcher.Seen()[0];
  // The program file is this test program: its name, cut at its first period, in lower case
  // from the second character on.
  EXPECT_EQ(box.Title, QStringLiteral("velmora_qt_error_box_test"));
  EXPECT_EQ(box.Title.toStdString(), ApplicationTitle(ProgramFilePath(nullptr)));
  EXPECT_EQ(box.Icon, QMessageBox::Critical);
  EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box.Modality, Qt::ApplicationModal);
}

TEST_F(ErrorBoxTest, ErrorsOutsideTheProgramsFamilyAreShownToo) {
  ErrorBoxWatcher watcher;
  RaiseThroughTheEventLoop([] { throw std::runtime_error("no space left"); });
  RaiseThroughTheEventLoop([] { throw std::bad_alloc(); });
  ASSERT_EQ(watcher.Seen().size(), 2U);
  EXPECT_EQ(watcher.Seen()[0].Text, QStringLiteral("no space left."));
  EXPECT_EQ(watcher.Seen()[1].Text, QString::fromUtf8(std::bad_alloc().what()) + ".");
}

TEST_F(ErrorBoxTest, TheWindowTakesNoInputWhileTheBoxIsOpenAndTheFocusReturns) {
  Form().Edit1->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Form().Edit1);
  QWindow* window = Form().windowHandle();
  const QPoint onFirstButton =
      Form().RadioButton1->mapTo(&Form(), Form().RadioButton1->rect().center());

  ErrorBoxWatcher watcher([&](QMessageBox&, SeenBox& seen) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onFirstButton);
    seen.FormBlocked = !Form().RadioButton1->isChecked();
  });
  RaiseThroughTheEventLoop([] { throw EConvertError("x"); });
  ASSERT_EQ(watcher.Seen().size(), 1U);
  EXPECT_TRUE(watcher.Seen()[0].FormBlocked);

  QTRY_COMPARE(QApplication::activeWindow(), &Form());
  EXPECT_EQ(QApplication::focusWidget(), Form().Edit1);
  // The window takes input again, from the same click.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onFirstButton);
  EXPECT_TRUE(Form().RadioButton1->isChecked());
}

TEST_F(ErrorBoxTest, TheProgramRunsOnAfterAnError) {
  ErrorBoxWatcher watcher;
  RaiseThroughTheEventLoop([] { throw EConvertError("first"); });
  RaiseThroughTheEventLoop([] {});
  RaiseThroughTheEventLoop([] { throw EConvertError("second"); });
  ASSERT_EQ(watcher.Seen().size(), 2U);
  EXPECT_EQ(watcher.Seen()[1].Text, QStringLiteral("second."));
}

}  // namespace
}  // namespace velmora::testing
