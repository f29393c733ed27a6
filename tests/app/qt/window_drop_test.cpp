// Files dropped on the window, through Qt's own drag machinery, rename real files in a temporary
// folder: on every kind of control, the disabled list included; drags without local files and
// drags that could only be moves are refused; an error keeps the list for the next drop.
#include <gtest/gtest.h>

#include <locale.h>

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPaintEvent>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/qt/list_box_items.h"
#include "core/errors/resource_strings.h"
#include "drag_helper.h"
#include "error_box_watcher.h"
#include "form_fixture.h"
#include "temp_files.h"

namespace velmora::testing {
namespace {

constexpr LocalStamp kStamp{2024, 1, 5, 9, 3, 7};
constexpr char kStampName[] = "20240105090307";

class DropTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
  }

  std::string PathOf(const std::string& name) const {
    return folder_.path().toStdString() + "/" + name;
  }

  // Drags paths onto point at of target; the batch runs once the event loop has taken the drop.
  Qt::DropAction Drop(const std::vector<std::string>& paths, QWidget& target, QPoint at,
                      Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    return DropData(FileDragData(paths), target, at, actions);
  }
  Qt::DropAction DropData(QMimeData* mime, QWidget& target, QPoint at,
                          Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    const std::unique_ptr<QMimeData> owned(mime);
    const Qt::DropAction action = DragAndDrop(*mime, target, at, actions);
    QCoreApplication::processEvents();
    return action;
  }

  QTemporaryDir folder_;
};

struct DropSpot {
  const char* Name;
  std::function<QWidget*(TForm1&)> Target;
  QPoint At;  // in the target's coordinates
};

void PrintTo(const DropSpot& spot, std::ostream* out) {
  *out << spot.Name;
}

class DropOnEveryControl : public DropTest, public ::testing::WithParamInterface<DropSpot> {};

TEST_P(DropOnEveryControl, RenamesTheDroppedFile) {
  const std::string before = PathOf("IMG_0001.jpg");
  MakeFile(before, kStamp, "photo");
  QWidget* target = GetParam().Target(Form());
  const QString editText = Form().Edit1->text();

  EXPECT_EQ(Drop({before}, *target, GetParam().At), Qt::CopyAction);

  EXPECT_FALSE(Exists(before));
  EXPECT_EQ(ContentOf(PathOf(std::string(kStampName) + ".jpg")), "photo");
  EXPECT_EQ(ItemsOf(*Form().ListBox1).Count(), 0U);
  EXPECT_EQ(Form().Edit1->text(), editText) << "the edit box took the path as text";
}

INSTANTIATE_TEST_SUITE_P(
    Spots, DropOnEveryControl,
    ::testing::Values(
        DropSpot{"ListBox1", [](TForm1& f) { return f.ListBox1; }, QPoint(100, 90)},
        DropSpot{"FilterListBox", [](TForm1& f) { return f.FilterListBox; }, QPoint(50, 10)},
        DropSpot{"Edit1", [](TForm1& f) { return f.Edit1; }, QPoint(40, 10)},
        DropSpot{"Label2", [](TForm1& f) { return f.Label2; }, QPoint(20, 6)},
        DropSpot{"Label1", [](TForm1& f) { return f.Label1; }, QPoint(10, 6)},
        DropSpot{"GroupBox1", [](TForm1& f) { return f.GroupBox1; }, QPoint(152, 12)},
        DropSpot{"RadioButton1", [](TForm1& f) { return f.RadioButton1; }, QPoint(30, 8)},
        DropSpot{"Window", [](TForm1& f) { return static_cast<QWidget*>(&f); }, QPoint(350, 66)}),
    [](const ::testing::TestParamInfo<DropSpot>& spot) { return std::string(spot.param.Name); });

TEST_F(DropTest, OneDropRenamesEveryMatchingFileInOrder) {
  const std::vector<std::string> paths = {PathOf("a.jpg"), PathOf("b.JPG"), PathOf("c.png"),
                                          PathOf("notes.txt"), PathOf("d.jpg")};
  MakeFile(paths[0], kStamp, "first");
  MakeFile(paths[1], kStamp);
  MakeFile(paths[2], {2023, 12, 31, 23, 59, 59});
  MakeFile(paths[3], kStamp);
  MakeFile(paths[4], kStamp, "second");  // same name as a.jpg gets: keeps its own

  Drop(paths, *Form().ListBox1, QPoint(10, 10));

  EXPECT_EQ(ContentOf(PathOf(std::string(kStampName) + ".jpg")), "first");
  EXPECT_TRUE(Exists(paths[1])) << "JPG is not jpg";
  EXPECT_TRUE(Exists(PathOf("20231231235959.png")));
  EXPECT_TRUE(Exists(paths[3]));
  EXPECT_EQ(ContentOf(paths[4]), "second");
  EXPECT_EQ(ItemsOf(*Form().ListBox1).Count(), 0U);
}

TEST_F(DropTest, TheRadioChoiceAndThePatternOfTheWindowNameTheFile) {
  const std::string path = PathOf("a.bmp");
  MakeFile(path, kStamp);
  Form().Edit1->setText(QStringLiteral("yyyy-mm-dd_hh.nn"));
  Drop({path}, Form(), QPoint(350, 66));
  EXPECT_TRUE(Exists(PathOf("2024-01-05_09.03.bmp")));

  // The creation stamp is the moment the file was made, which is now.
  const std::string made = PathOf("b.png");
  MakeFile(made, kStamp);
  QTest::mouseClick(Form().RadioButton1, Qt::LeftButton);
  Form().Edit1->setText(QStringLiteral("yyyy"));
  Drop({made}, Form(), QPoint(350, 66));
  if (Exists(made)) GTEST_SKIP() << "this file system records no creation stamps";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_TRUE(Exists(PathOf(std::to_string(local.tm_year + 1900) + ".png")));
}

TEST_F(DropTest, NamesThatAreNotUtf8KeepTheirBytes) {
  const std::string path = PathOf("\xff\xfe photo \x81\x5c.jpg");
  MakeFile(path, kStamp, "bytes");
  Drop({path}, *Form().Edit1, QPoint(5, 5));
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(ContentOf(PathOf(std::string(kStampName) + ".jpg")), "bytes");
}

// Sets LC_ALL for the life of the object and tells the window, which reloads its regional values
// as it does when the desktop's settings change; then puts both back.
class WindowLocale {
 public:
  WindowLocale(QWidget& window, const char* locale) : window_(window) {
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    setenv("LC_ALL", locale, 1);
    Notify();
  }
  ~WindowLocale() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    Notify();
  }
  WindowLocale(const WindowLocale&) = delete;
  WindowLocale& operator=(const WindowLocale&) = delete;

 private:
  void Notify() {
    QEvent notice(QEvent::ThemeChange);
    QCoreApplication::sendEvent(window_.windowHandle(), &notice);
  }
  QWidget& window_;
  std::optional<std::string> saved_;
};

// GTK file managers hand over UTF-8 names whatever the locale. Under GBK the bytes of 旅
// (E6 97 85) would take the slash after them as a second byte, and those of 真 the dot: the files
// are still renamed in their own folders, with their extensions.
TEST_F(DropTest, Utf8NamesUnderADoubleByteLocaleAreRenamedInTheirOwnFolder) {
  locale_t gbk = newlocale(LC_ALL_MASK, "zh_CN.GBK", static_cast<locale_t>(nullptr));
  if (gbk == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "the C library has no zh_CN.GBK";
  freelocale(gbk);
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("\u65C5")));  // 旅
  const std::string inFolder = PathOf("\xE6\x97\x85/a.jpg");
  const std::string named = PathOf("\xE7\x9C\x9F.jpg");  // 真.jpg
  MakeFile(inFolder, kStamp, "in folder");
  MakeFile(named, {2024, 1, 6, 0, 0, 0}, "named");
  const WindowLocale locale(Form(), "zh_CN.GBK");

  Drop({inFolder, named}, Form(), QPoint(350, 66));

  EXPECT_EQ(ContentOf(PathOf("\xE6\x97\x85/" + std::string(kStampName) + ".jpg")), "in folder");
  EXPECT_FALSE(Exists(PathOf(std::string(kStampName) + ".jpg"))) << "moved up a folder";
  EXPECT_EQ(ContentOf(PathOf("20240106000000.jpg")), "named");
  EXPECT_FALSE(Exists(inFolder));
  EXPECT_FALSE(Exists(named));
  EXPECT_EQ(ItemsOf(*Form().ListBox1).Count(), 0U);
}

TEST_F(DropTest, ADragWithoutFilesIsRefused) {
  auto* text = new QMimeData;
  text->setText(QStringLiteral("/tmp/some.jpg"));
  EXPECT_EQ(DropData(text, *Form().Edit1, QPoint(40, 10)), Qt::IgnoreAction);
  EXPECT_EQ(Form().Edit1->text(), QStringLiteral("yyyymmddhhnnss"));

  auto* remote = new QMimeData;
  remote->setData(QStringLiteral("text/uri-list"), "https://example.org/a.jpg\r\n");
  remote->setText(QStringLiteral("https://example.org/a.jpg"));
  EXPECT_EQ(DropData(remote, *Form().ListBox1, QPoint(40, 10)), Qt::IgnoreAction);
  EXPECT_EQ(ItemsOf(*Form().ListBox1).Count(), 0U);
}

TEST_F(DropTest, ADragThatCanOnlyBeAMoveIsRefused) {
  // Taken as a move, the source would think the file is ours now and might delete its own.
  const std::string path = PathOf("a.jpg");
  MakeFile(path, kStamp);
  EXPECT_EQ(Drop({path}, Form(), QPoint(350, 66), Qt::MoveAction), Qt::IgnoreAction);
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(Drop({path}, Form(), QPoint(350, 66), Qt::MoveAction | Qt::LinkAction), Qt::LinkAction);
  EXPECT_FALSE(Exists(path));
}

// Records, each time the list's lines are drawn, how many entries it held with its first line
// laid out and drawn (negative when it was not).
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QListView& list) : list_(list) {
    list.viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    const int count = list_.model()->rowCount();
    if (event->type() == QEvent::Paint && count > 0) {
      const QRect first = list_.visualRect(list_.model()->index(0, 0));
      const bool drawn =
          first.isValid() && static_cast<QPaintEvent*>(event)->rect().intersects(first);
      painted_.push_back(drawn ? count : -count);
    }
    return false;
  }
  const std::vector<int>& Painted() const { return painted_; }

 private:
  QListView& list_;
  std::vector<int> painted_;
};

TEST_F(DropTest, TheListShowsTheDroppedPathsWhileTheBatchRuns) {
  std::vector<std::string> paths;
  for (const char* name : {"a.jpg", "b.txt", "c.txt"}) {
    paths.push_back(PathOf(name));
    MakeFile(paths.back(), kStamp);
  }
  PaintRecorder recorder(*Form().ListBox1);
  Drop(paths, *Form().ListBox1, QPoint(10, 10));
  // No event is handled between the append and the batch's end, so a paint with the three entries
  // laid out can only be the one the drop asked for before the batch ran.
  EXPECT_NE(std::find(recorder.Painted().begin(), recorder.Painted().end(), 3),
            recorder.Painted().end());
  EXPECT_EQ(ItemsOf(*Form().ListBox1).Count(), 0U);
}

class DropErrorTest : public DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    // tmpfs takes stamps past the year 9999, which the disk's file system may refuse.
    farFolder_ = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/velmora-qt-XXXXXX"));
    if (!farFolder_->isValid()) GTEST_SKIP() << "no tmpfs at /dev/shm";
  }
  std::string FarPathOf(const std::string& name) const {
    return farFolder_->path().toStdString() + "/" + name;
  }
  std::unique_ptr<QTemporaryDir> farFolder_;
};

TEST_F(DropErrorTest, AnErrorKeepsTheListAndTheNextDropProcessesItAgain) {
  const std::string first = FarPathOf("a.jpg");
  const std::string far = FarPathOf("far.txt");
  const std::string after = FarPathOf("c.png");
  MakeFile(first, kStamp);
  MakeFile(far, kStamp);
  MakeFile(after, kStamp);
  constexpr std::time_t kYear10000 = 253402300800;  // 10000-01-01 00:00:00 UTC
  try {
    SetStamps(far, kYear10000 + 86400);
  } catch (const std::exception&) {
    GTEST_SKIP() << "the file system refuses stamps past 9999";
  }

  ErrorBoxWatcher watcher;
  Drop({first, far, after}, *Form().ListBox1, QPoint(10, 10));

  ASSERT_EQ(watcher.Seen().size(), 1U);
  EXPECT_EQ(watcher.Seen()[0].Text,
            QString::fromUtf8(resource_strings::kDateEncodeError) + QStringLiteral("."));
  EXPECT_TRUE(Exists(FarPathOf(std::string(kStampName) + ".jpg"))) << "entries before it are done";
  EXPECT_TRUE(Exists(after)) << "entries after it are not";
  const ListBoxItems& kept = ItemsOf(*Form().ListBox1);
  ASSERT_EQ(kept.Count(), 3U);
  EXPECT_EQ(kept.Item(0), first);
  EXPECT_EQ(kept.Item(1), far);
  EXPECT_EQ(kept.Item(2), after);
  EXPECT_EQ(kept.index(1).data().toString(), QString::fromStdString(far));

  // The stamp is mended; the next drop runs over the kept entries first, then its own.
  SetStamps(far, SecondsOf({2020, 2, 29, 12, 0, 0}));
  const std::string next = FarPathOf("d.bmp");
  MakeFile(next, {2021, 3, 4, 5, 6, 7});
  Drop({next}, *Form().Edit1, QPoint(5, 5));

  EXPECT_EQ(watcher.Seen().size(), 1U) << "the renamed first entry is passed over quietly";
  EXPECT_TRUE(Exists(far)) << "no match: txt";
  EXPECT_TRUE(Exists(FarPathOf(std::string(kStampName) + ".png")));
  EXPECT_TRUE(Exists(FarPathOf("20210304050607.bmp")));
  EXPECT_EQ(ItemsOf(*Form().ListBox1).Count(), 0U);
}

}  // namespace
}  // namespace velmora::testing
