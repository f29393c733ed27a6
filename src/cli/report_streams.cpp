#include "cli/report_streams.h"

#include <system_error>

#include "cli/progress_text.h"

namespace velmora::cli {

namespace {

using namespace std::chrono_literals;

// Out's lines are written once this many bytes have gathered, where no terminal shows them.
constexpr std::size_t kOutPiece = 64 * 1024;
// How often the thread looks: the lines of a terminal wait at most this long.
constexpr auto kTick = 50ms;
// Lines that come faster than this are written together, a few dozen times a second.
constexpr auto kOutPause = 50ms;
// A run shorter than this shows no progress.
constexpr auto kFirstDraw = 1s;
// Between two draws: in place, about ten a second (a little less than a tenth, so that a tick
// late by a millisecond does not wait for the next); to a file, one a second.
constexpr auto kInPlaceEvery = 90ms;
constexpr auto kLinesEvery = 1s;

double Seconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

void Write(std::ostream& stream, std::string_view text) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

ReportStreams::Setup StreamsSetup(ProgressChoice choice, bool outIsTerminal, bool errIsTerminal,
                                  bool gatherOut) {
  ReportStreams::Setup setup;
  setup.OutIsTerminal = outIsTerminal;
  setup.GatherOut = gatherOut;
  if (choice == ProgressChoice::Always || (choice == ProgressChoice::OnTerminal && errIsTerminal)) {
    setup.Progress = errIsTerminal ? ProgressShown::InPlace : ProgressShown::Lines;
  }
  return setup;
}

ReportStreams::ReportStreams(std::ostream& out, std::ostream& err, std::ostream& progress,
                             Setup setup, const RunProgress& counts)
    : out_(out),
      err_(err),
      progress_(progress),
      setup_(setup),
      counts_(counts),
      errLines_([this](std::string_view lines) { ErrLine(lines); }),
      errStream_(&errLines_) {
  if (setup_.GatherOut) {
    waitingOut_.reserve(kOutPiece + 512);
  }
}

ReportStreams::~ReportStreams() {
  Stop();
}

void ReportStreams::Start() {
  start_ = Clock::now();
  nextDraw_ = start_ + kFirstDraw;
  lastOutWrite_ = start_ - kOutPause;
  if (!setup_.OutIsTerminal && setup_.Progress == ProgressShown::None) {
    return;
  }
  try {
    thread_ = std::thread(&ReportStreams::Run, this);
    live_ = true;
  } catch (const std::system_error&) {
    // No thread to be had: the report is written as without a terminal.
  }
}

void ReportStreams::OutLine(std::string_view line) {
  if (!live_) {
    if (!setup_.GatherOut) {
      Write(out_, line);
      return;
    }
    waitingOut_.append(line);
    if (waitingOut_.size() >= kOutPiece) {
      Write(out_, waitingOut_);
      waitingOut_.clear();
    }
    return;
  }
  const std::lock_guard lock(mutex_);
  waitingOut_.append(line);
  if (setup_.OutIsTerminal) {
    const Clock::time_point now = Clock::now();
    if (now - lastOutWrite_ >= kOutPause) {
      WriteBelow(true, {}, now);
      DrawIfDue();
    }
  } else if (waitingOut_.size() >= kOutPiece) {
    Write(out_, waitingOut_);
    waitingOut_.clear();
  }
}

void ReportStreams::ErrLine(std::string_view line) {
  if (!live_) {
    Write(err_, line);
    return;
  }
  const std::lock_guard lock(mutex_);
  // On one screen, a file kept shows after the files renamed before it.
  WriteBelow(setup_.OutIsTerminal, line, Clock::now());
  DrawIfDue();
}

void ReportStreams::ErrLineAfterOut(std::string_view line) {
  if (!live_) {
    Write(out_, waitingOut_);
    waitingOut_.clear();
    Write(err_, line);
    return;
  }
  const std::lock_guard lock(mutex_);
  WriteBelow(true, line, Clock::now());
  DrawIfDue();
}

std::ostream& ReportStreams::Err() {
  return live_ ? errStream_ : err_;
}

void ReportStreams::Stop() {
  if (live_) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    live_ = false;
    errLines_.Finish();
  }
  if (!end_) {
    end_ = Clock::now();
  }
  TakeAway();
  Write(out_, waitingOut_);
  waitingOut_.clear();
}

void ReportStreams::TellDuration(bool undo) {
  if (!drawn_ || !end_) {
    return;
  }
  out_.flush();
  progress_ << RunTookText(undo, Seconds(*end_ - start_), counts_.TotalCopied()) << '\n'
            << std::flush;
}

void ReportStreams::Run() {
  std::unique_lock lock(mutex_);
  Clock::time_point tick = start_;
  while (true) {
    tick += kTick;
    if (wake_.wait_until(lock, tick, [this] { return stopping_; })) {
      return;
    }
    const Clock::time_point now = Clock::now();
    // After a wait that took longer (the process stopped, a terminal that held a write), the
    // ticks go on from now rather than catch up.
    if (tick < now - kTick) {
      tick = now;
    }
    if (setup_.OutIsTerminal) {
      WriteBelow(true, {}, now);
    }
    if (setup_.Progress != ProgressShown::None) {
      Draw(now);
    }
  }
}

void ReportStreams::WriteBelow(bool waitingOut, std::string_view errLine, Clock::time_point now) {
  const bool wasShown = shown_;
  if (waitingOut && !waitingOut_.empty()) {
    // Out on another screen or in a file leaves the progress line where it is.
    if (setup_.OutIsTerminal) {
      TakeAway();
    }
    Write(out_, waitingOut_);
    out_.flush();
    waitingOut_.clear();
    lastOutWrite_ = now;
  }
  if (!errLine.empty()) {
    TakeAway();
    Write(err_, errLine);
    err_.flush();
  }
  if (wasShown) {
    PutBack();
  }
}

void ReportStreams::DrawIfDue() {
  if (setup_.Progress == ProgressShown::None) {
    return;
  }
  const Clock::time_point now = Clock::now();
  if (now >= nextDraw_) {
    Draw(now);
  }
}

void ReportStreams::Draw(Clock::time_point now) {
  const ProgressSnapshot counts = counts_.Snapshot();
  if (counts.Stage == RunStage::Working) {
    rates_.Add(Seconds(now - start_), counts.FilesDone, counts.BytesDone);
  }
  if (!counts.Syncing) {
    syncSince_.reset();
  } else if (!syncSince_) {
    syncSince_ = now;
  }
  if (now < nextDraw_) {
    return;
  }
  nextDraw_ = now + (setup_.Progress == ProgressShown::InPlace ? kInPlaceEvery : kLinesEvery);
  const std::string text =
      ProgressLineText(counts, rates_.Now(), syncSince_ ? Seconds(now - *syncSince_) : 0.0);
  drawn_ = true;
  if (setup_.Progress == ProgressShown::Lines) {
    Write(progress_, text);
    progress_ << '\n' << std::flush;
    return;
  }
  if (!(shown_ && text == shownText_)) {
    DrawInPlace(text);
  }
}

void ReportStreams::DrawInPlace(const std::string& text) {
  // Over the line drawn before: what this one is shorter by is blanked, and the cursor goes
  // back to its end. Only a carriage return, spaces and backspaces: every terminal and console
  // takes them, where a control sequence may be shown as it is.
  std::string line = "\r" + text;
  if (shown_ && shownText_.size() > text.size()) {
    const std::size_t shorter = shownText_.size() - text.size();
    line.append(shorter, ' ');
    line.append(shorter, '\b');
  }
  Write(progress_, line);
  progress_.flush();
  shown_ = true;
  shownText_ = text;
}

void ReportStreams::TakeAway() {
  if (!shown_ || setup_.Progress != ProgressShown::InPlace) {
    return;
  }
  std::string blank = "\r";
  blank.append(shownText_.size(), ' ');
  blank += '\r';
  Write(progress_, blank);
  progress_.flush();
  shown_ = false;
}

void ReportStreams::PutBack() {
  if (shown_ || shownText_.empty()) {
    return;
  }
  Write(progress_, "\r" + shownText_);
  progress_.flush();
  shown_ = true;
}

}  // namespace velmora::cli
