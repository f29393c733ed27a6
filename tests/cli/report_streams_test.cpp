#include "cli/report_streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/run_progress.h"
#include "cli/whole_line_buffer.h"
#include "screen_rows.h"

// The run's streams as the report and the progress line share them: on one terminal, a progress
// line redrawn by its own thread never cuts a line of the report and is gone at the end; to
// files, nothing but the report's lines, gathered.

namespace velmora::cli {
namespace {

using namespace std::chrono_literals;

std::string Renamed(std::size_t index) {
  return "/card/IMG_" + std::to_string(index) + ".JPG -> /library/" + std::to_string(index) +
         ".JPG\n";
}

std::string KeptLine(std::size_t index) {
  return "velmora-rename: kept /card/IMG_" + std::to_string(index) + ".JPG: a duplicate\n";
}

TEST(ReportStreams, OnATerminalTheProgressLineStaysBelowTheLinesAndGoesAtTheEnd) {
  // Standard output and error on one screen: one buffer behind both streams.
  std::stringbuf screen;
  std::ostream out(&screen);
  std::ostream err(&screen);
  RunProgress progress;
  constexpr std::size_t kFiles = 400;
  progress.BeginWork(kFiles, std::vector<std::uint64_t>(kFiles, 1 << 20));
  ReportStreams streams(out, err, err, {true, ProgressShown::InPlace, true}, progress);
  streams.Start();
  std::vector<std::string> expected;
  // Long enough for the progress line to come, and be redrawn a few times among the lines.
  const auto end = std::chrono::steady_clock::now() + 1300ms;
  for (std::size_t index = 0; index < kFiles; ++index) {
    progress.Copied(1 << 20);
    if (index % 7 == 3) {
      streams.ErrLine(KeptLine(index));
      expected.push_back(KeptLine(index));
    } else {
      streams.OutLine(Renamed(index));
      expected.push_back(Renamed(index));
    }
    progress.EntryDone();
    std::this_thread::sleep_until(end - (kFiles - index - 1) * 3ms);
  }
  streams.Stop();
  out << kFiles << " copied\n";
  streams.TellDuration(false);

  const std::string shown = screen.str();
  EXPECT_NE(shown.find("\rvelmora-rename: "), std::string::npos) << "no progress line was drawn";
  const std::vector<std::string> rows = testing::ScreenRows(shown);
  ASSERT_EQ(rows.size(), kFiles + 2) << shown;
  for (std::size_t index = 0; index < kFiles; ++index) {
    EXPECT_EQ(rows[index] + '\n', expected[index]) << "row " << index;
  }
  EXPECT_EQ(rows[kFiles], "400 copied");
  EXPECT_EQ(rows[kFiles + 1].rfind("velmora-rename: the run took ", 0), 0u) << rows[kFiles + 1];
  EXPECT_NE(rows[kFiles + 1].find("; 400.0 MiB copied at "), std::string::npos);
}

TEST(ReportStreams, ToFilesTheLinesOfOutAreGatheredIntoLargePieces) {
  std::ostringstream out;
  std::ostringstream err;
  const RunProgress progress;
  ReportStreams streams(out, err, err, {false, ProgressShown::None, true}, progress);
  streams.Start();
  streams.OutLine(Renamed(1));
  streams.ErrLine(KeptLine(2));
  // A kept file is told at once; the renamed ones wait for a piece of 64 KiB, or the end.
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), KeptLine(2));
  std::size_t written = Renamed(1).size();
  for (std::size_t index = 2; out.str().empty(); ++index) {
    streams.OutLine(Renamed(index));
    written += Renamed(index).size();
  }
  EXPECT_EQ(out.str().size(), written);
  EXPECT_GE(written, 64u * 1024);
  streams.Stop();
  EXPECT_EQ(err.str(), KeptLine(2));
  streams.TellDuration(false);
  EXPECT_EQ(err.str(), KeptLine(2)) << "no progress line, so no time either";
}

TEST(ReportStreams, ANoticeComesAfterTheLinesBeforeIt) {
  std::stringbuf file;
  std::ostream out(&file);
  std::ostream err(&file);
  const RunProgress progress;
  ReportStreams streams(out, err, err, {false, ProgressShown::None, true}, progress);
  streams.Start();
  streams.OutLine(Renamed(1));
  streams.ErrLineAfterOut("velmora-rename: kept a beside its copy b\n");
  streams.OutLine(Renamed(2));
  streams.Stop();
  EXPECT_EQ(file.str(), Renamed(1) + "velmora-rename: kept a beside its copy b\n" + Renamed(2));
}

TEST(WholeLineBuffer, HandsOnWholeLinesHoweverTheyAreWritten) {
  std::vector<std::string> handed;
  WholeLineBuffer buffer([&handed](std::string_view lines) { handed.emplace_back(lines); });
  std::ostream stream(&buffer);
  stream << "velmora-rename: "
         << "cannot read the folder "
         << "/a"
         << ": "
         << "denied" << '\n';
  stream << "one\ntwo\nthr";
  stream << "ee\n";
  stream << "unended";
  buffer.Finish();
  EXPECT_EQ(handed, (std::vector<std::string>{"velmora-rename: cannot read the folder /a: denied\n",
                                              "one\ntwo\n", "three\n", "unended"}));
}

}  // namespace
}  // namespace velmora::cli
