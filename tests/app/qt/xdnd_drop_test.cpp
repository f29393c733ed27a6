// End to end on a real X server (Xvfb, no window manager): a drag source of the test's own drags
// a real file onto the running program, xdotool moving the pointer, and the file is renamed on
// disk; an error box is titled after the program file and closed, and closing the window ends the
// program with status 0. The programs are stopped before the server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "temp_files.h"
#include "x_session.h"

namespace velmora::testing {
namespace {

constexpr LocalStamp kStamp{2024, 1, 5, 9, 3, 7};

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    Sleep(0.05);
  }
  return condition();
}

class XdndDropTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session_ = new XSession; }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    if (!session_->Running()) GTEST_SKIP() << "Xvfb could not be started";
    // A packager's machine may have the X server without the pointer tool; without it the
    // drags cannot be made, which says nothing about the program.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "xdotool is not installed";
    }
    ASSERT_TRUE(folder_.isValid());
  }
  std::string In(const std::string& name) const {
    return folder_.path().toStdString() + "/" + name;
  }

  // Starts the program file, with arguments it must ignore, and waits for its window.
  std::unique_ptr<ChildProcess> StartProgram(const std::string& programFile,
                                             unsigned long& window) {
    auto program = std::make_unique<ChildProcess>(
        std::vector<std::string>{programFile, "--help", In("ignored.jpg")}, session_->Display());
    const std::optional<unsigned long> found = session_->WaitForWindow("^Velmora$", 20);
    EXPECT_TRUE(found.has_value()) << "no window named Velmora";
    window = found.value_or(0);
    return program;
  }

  // Drags path from a drag source of the test's own onto the point (x, y) of the screen; the
  // source runs until the test has seen what the drop did.
  std::unique_ptr<ChildProcess> DragFile(const std::string& path, int x, int y) {
    auto source = std::make_unique<ChildProcess>(
        std::vector<std::string>{VELMORA_DRAG_SOURCE, "600", "400", path}, session_->Display());
    const std::optional<unsigned long> window =
        session_->WaitForWindow("^velmora drag source$", 20);
    EXPECT_TRUE(window.has_value());
    if (!window) return source;
    Sleep(0.3);
    session_->XDoTool("mousemove 660 460");
    session_->XDoTool("mousedown 1");
    // A few steps, so that the source sees the pointer leave and the target sees it come.
    for (int step = 1; step <= 8; ++step) {
      session_->XDoTool("mousemove " + std::to_string(660 + (x - 660) * step / 8) + " " +
                        std::to_string(460 + (y - 460) * step / 8));
      Sleep(0.08);
    }
    Sleep(0.3);
    session_->XDoTool("mouseup 1");
    return source;
  }

  static XSession* session_;
  QTemporaryDir folder_;
};

XSession* XdndDropTest::session_ = nullptr;

TEST_F(XdndDropTest, AFileDraggedOntoTheEditBoxIsRenamedOnDisk) {
  const std::string path = In("IMG_0001.jpg");
  MakeFile(path, kStamp, "photo");
  MakeFile(In("ignored.jpg"), kStamp, "argument");

  unsigned long window = 0;
  std::unique_ptr<ChildProcess> program = StartProgram(VELMORA_PROGRAM, window);
  ASSERT_NE(window, 0U);
  const std::optional<XSession::Geometry> at = session_->GeometryOf(window);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->Width, 421);
  EXPECT_EQ(at->Height, 265);

  // Onto Edit1, which would paste the path if it took the drop for itself.
  const std::unique_ptr<ChildProcess> source = DragFile(path, at->X + 136 + 60, at->Y + 36 + 10);
  EXPECT_TRUE(WaitUntil([&] { return !Exists(path); }, 10)) << "the file kept its name";
  EXPECT_TRUE(WaitUntil([&] { return source->Output() == "copy\n"; }, 10))
      << "the drop was not taken as a copy";
  EXPECT_EQ(ContentOf(In("20240105090307.jpg")), "photo") << "named by the pattern as it was";
  EXPECT_EQ(ContentOf(In("ignored.jpg")), "argument") << "arguments are not read";

  ASSERT_TRUE(session_->RequestClose(window));
  EXPECT_EQ(program->WaitForExit(20), std::optional<int>(0));
}

TEST_F(XdndDropTest, AnErrorBoxIsTitledAfterTheProgramFileAndTheProgramRunsOn) {
  // tmpfs takes stamps past the year 9999.
  QTemporaryDir far(QStringLiteral("/dev/shm/velmora-xdnd-XXXXXX"));
  if (!far.isValid()) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const std::string farPath = far.path().toStdString() + "/far.jpg";
  MakeFile(farPath, kStamp);
  try {
    SetStamps(farPath, 253402300800 + 86400);  // 10000-01-02
  } catch (const std::exception&) {
    GTEST_SKIP() << "the file system refuses stamps past 9999";
  }
  const std::string programFile = In("PHOTO.EXE");
  std::filesystem::copy_file(VELMORA_PROGRAM, programFile);
  std::filesystem::permissions(programFile, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);

  unsigned long window = 0;
  std::unique_ptr<ChildProcess> program = StartProgram(programFile, window);
  ASSERT_NE(window, 0U);
  const std::optional<XSession::Geometry> at = session_->GeometryOf(window);
  ASSERT_TRUE(at.has_value());

  const std::unique_ptr<ChildProcess> source = DragFile(farPath, at->X + 300, at->Y + 150);
  const std::optional<unsigned long> box = session_->WaitForWindow("^Photo$", 20);
  ASSERT_TRUE(box.has_value()) << "no error box titled Photo";
  EXPECT_FALSE(program->WaitForExit(0.5).has_value()) << "the program ended on the error";

  // While the box is open the window refuses to close; the box closes, then the window does.
  ASSERT_TRUE(session_->RequestClose(window));
  EXPECT_FALSE(program->WaitForExit(1).has_value());
  ASSERT_TRUE(session_->RequestClose(*box));
  EXPECT_TRUE(WaitUntil([&] { return !session_->WaitForWindow("^Photo$", 0).has_value(); }, 10));
  ASSERT_TRUE(session_->WaitForWindow("^Velmora$", 5).has_value());
  ASSERT_TRUE(session_->RequestClose(window));
  EXPECT_EQ(program->WaitForExit(20), std::optional<int>(0));
}

}  // namespace
}  // namespace velmora::testing
