#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "cli/command_options.h"
#include "cli/rate_window.h"
#include "cli/run_progress.h"
#include "cli/whole_line_buffer.h"

namespace velmora::cli {

// How a run shows its progress on standard error.
enum class ProgressShown {
  None,
  InPlace,  // a terminal: one line, redrawn in place below the report's lines
  Lines,    // a file or a pipe (--progress): a line of its own each second, no control bytes
};

// The streams of a run as its report and its progress share them: the report's lines (each
// renamed file on out, each file kept and each notice on err) and, once the run has lasted about
// a second, a progress line on the progress stream (standard error itself, where err may be a
// stream that keeps lines for --notify). Where out is a terminal, each line of it shows as its
// file is done; to a file or a pipe the lines of out are gathered and written in large pieces.
//
// Where the setup asks for either a terminal's lines or progress, a thread of its own looks every
// twentieth of a second: it writes the lines that wait and redraws the progress line when due;
// every write to the three streams then goes through one lock, so that a line is never cut by a
// redraw. Without, no
// thread runs, no lock is taken and no clock is read: the report is written as it always was.
//
// Between Start and Stop, the run writes to its streams only through here.
class ReportStreams {
 public:
  struct Setup {
    bool OutIsTerminal = false;
    ProgressShown Progress = ProgressShown::None;
    // Out's lines, where no thread is asked for, are gathered and written in pieces of 64 KiB
    // (a batch's report); else handed to out as they come, for out's own buffer (an undo's).
    bool GatherOut = true;
  };

  ReportStreams(std::ostream& out, std::ostream& err, std::ostream& progress, Setup setup,
                const RunProgress& counts);
  ~ReportStreams();
  ReportStreams(const ReportStreams&) = delete;
  ReportStreams& operator=(const ReportStreams&) = delete;

  // Whether the run counts its progress for a line: the setup shows one.
  bool ShowsProgress() const { return setup_.Progress != ProgressShown::None; }

  // The run begins: its clock starts, and the thread, where the setup asks for it. A system
  // that gives no thread leaves the report as it is without one.
  void Start();
  // A line of out, its line end included.
  void OutLine(std::string_view line);
  // A line of err, its line end included, written at once (after the lines of out that wait,
  // where out is a terminal too).
  void ErrLine(std::string_view line);
  // A line of err that follows every line of out before it wherever out goes: a notice of the
  // file services, in its place among the files.
  void ErrLineAfterOut(std::string_view line);
  // A stream whose whole lines go to ErrLine, for what writes to err with <<.
  std::ostream& Err();
  // The run is over: the thread ends, the lines that wait are written, the progress line is
  // taken away. After it every call writes straight to its stream. Called again, it does nothing.
  void Stop();
  // Last of all, where a progress line was shown: how long the run took, and how much it copied
  // at what rate.
  void TellDuration(bool undo);

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  // The following keep to the lock while the thread runs.
  // Writes the lines of out that wait (with waitingOut) and then errLine (when not empty),
  // below the progress line's place: taken away first where it shares their screen, put back
  // after.
  void WriteBelow(bool waitingOut, std::string_view errLine, Clock::time_point now);
  void Draw(Clock::time_point now);
  // After a write of the run's own, which may have waited long on its stream (a terminal held
  // with Ctrl-S, a slow connection): a draw that has come due is made at once, with the counts
  // as they are now, rather than at the thread's next turn, which the run may end before.
  void DrawIfDue();
  void DrawInPlace(const std::string& text);
  // Takes the progress line off the terminal, and puts it back as it was drawn last.
  void TakeAway();
  void PutBack();

  std::ostream& out_;
  std::ostream& err_;
  std::ostream& progress_;
  const Setup setup_;
  const RunProgress& counts_;
  WholeLineBuffer errLines_;
  std::ostream errStream_;

  // What the run's own thread alone touches: whether the thread runs (live_), the thread, and
  // the clock's ends.
  bool live_ = false;
  std::thread thread_;
  Clock::time_point start_{};
  std::optional<Clock::time_point> end_;

  // Shared with the thread, under mutex_ while it runs. wake_ ends its wait early at Stop.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string waitingOut_;            // lines of out not yet written
  Clock::time_point lastOutWrite_{};  // where out is a terminal
  bool shown_ = false;                // the progress line stands on the terminal, shownText_
  std::string shownText_;             // the progress line drawn last
  bool drawn_ = false;                // a progress line was drawn at least once
  // What Draw keeps from one draw to the next, drawn by the thread or by the run after a write.
  Clock::time_point nextDraw_{};
  std::optional<Clock::time_point> syncSince_;
  RateWindow rates_;
};

// The setup of a run's streams as the command line asks: progress where choice and the
// streams allow it (in place on a terminal, in lines elsewhere with --progress).
ReportStreams::Setup StreamsSetup(ProgressChoice choice, bool outIsTerminal, bool errIsTerminal,
                                  bool gatherOut);

}  // namespace velmora::cli
