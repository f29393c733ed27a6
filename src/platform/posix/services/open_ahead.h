#pragma once

// The state that the batch's thread (the caller), the thread ahead and the date readers share,
// field by field: who writes it, who reads it, and through what a write reaches the reader.
//
// clang-format off
//   field                          written by                 read by                  published through
//   slot Path, Opened, File,       the thread ahead, while    the caller (Take,        opened_ passing the slot;
//     MovesBefore (entry i)        i >= opened_               LetGo); readers: Path,   taken_ passing it gives it
//                                                             File.Descriptor          back to the thread
//   slot Date                      the thread (kDateWanted),  all three                itself: the one compare-and-
//                                  a reader (kDateReading,                             swap from kDateWanted decides
//                                  kDateRead), the caller (0)                          who reads the date
//   slot Answer                    the reader holding         the caller, once it      slot Date's kDateRead
//                                  kDateReading               sees kDateRead
//   opened_                        the thread                 the caller, readers      itself
//   taken_                         the caller                 the thread, readers      itself
//   busy_                          the thread                 the caller (Pause)       itself; the ring's mutex
//                                                                                      for a caller asleep
//   paused_                        the caller                 the thread               itself; the ring's mutex
//   stopping_                      the caller (Stop)          the thread, readers      itself; each mutex for
//                                                                                      those asleep
//   done_                          the thread, after its      the caller, readers      itself
//                                  last opened_
//   ring's threadWaits_,           the side about to sleep    the other side           themselves; the ring's
//     callerWaits_                                                                     mutex and changed_
//   moves_                         the caller (Moved)         the thread (MovesBefore) itself, release-acquire
//   recentMoves_                   the caller                 the caller               (one thread)
//   readersRunning_,               the readers                the thread (whether to   themselves; the pool's
//     readersWaiting_                                         wake one)                mutex and datesToRead_
//   datesToReadCount_              the thread (+), readers    the thread               itself
//                                  and the caller (-)
//   pool's callerWaits_            the caller, about to       readers, after a date    itself; the pool's mutex
//                                  sleep on a date            is read                  and dateRead_
// clang-format on
//
// Every atomic is sequentially consistent unless the table says otherwise, and each sleeper says
// so in its flag before its last look: the waker moves its count on first and looks at the flag
// after, so the two cannot both miss each other.

#include <cstddef>
#include <optional>
#include <string>

#include "core/ports/batch_list.h"
#include "platform/posix/base/regular_file_calls.h"
#include "platform/posix/services/date_reader_pool.h"
#include "platform/posix/services/opener_ring.h"

namespace velmora::posix {

// Opens the files of a batch's next entries on a thread of its own, while the batch moves the
// ones before: the statx, open and flock of one file run beside the move of another, on another
// core (OpenerRing). What the thread finds is only taken when it still holds: the next entry's
// path, a file opened and locked, and no move of the batch since its statx can have changed what
// that path names (no moved file was it, no move went by a path the batch had not opened).
// Anything else (a refusal, a file gone, a file the batch holds itself) is opened again by the
// caller, in turn, so every answer is the one a batch that opens each file in turn would give.
//
// With dates, threads of their own read the date taken of each entry that wants one, through
// the descriptor opened for it, as soon as the file is opened and locked (DateReaderPool); the
// caller takes the answer with the file, and only then: an entry whose file is opened again in
// turn has its date read again too. A date whose reading has not begun when its entry's turn
// comes is left to the caller, which reads it in turn, and one under way is waited for, the
// caller reading later dates meanwhile; so the batch's own thread reads what the readers have not
// come to, instead of waiting for them.
//
// The list is read by the threads until Stop, and must not change before.
class OpenAhead {
 public:
  // Starts the thread on entries [0, list.Count()); at most depth files are held open ahead.
  // dates.Threads threads read their dates where dates says so.
  OpenAhead(const BatchList& list, std::size_t depth, DatesAhead dates = {});
  ~OpenAhead();
  OpenAhead(const OpenAhead&) = delete;
  OpenAhead& operator=(const OpenAhead&) = delete;

  // The file opened ahead for the next entry, when that entry is path and what was found still
  // holds; the caller then owns the descriptor, and has the date with it where one was read.
  // Entries before it that the batch passed by without opening them are let go.
  std::optional<LockedFile> Take(const std::string& path) { return ring_.Take(path); }

  // A move of the batch succeeded: of the file known by id, or, without one, by a path the batch
  // had not opened.
  void Moved(const std::optional<FileId>& id) { ring_.Moved(id); }

  // Holds the thread between two files until Resume, so that it takes no lock meanwhile.
  void Pause() { ring_.Pause(); }
  void Resume() { ring_.Resume(); }
  // While paused: closes the files opened ahead that are id, so that the caller can lock it;
  // false when none was.
  bool LetGo(const FileId& id) { return ring_.LetGo(id); }

  // Ends the threads and closes every file opened that was not taken.
  void Stop();

  // The threads that read dates ahead.
  std::size_t DateThreads() const { return readers_.Threads(); }

 private:
  OpenerRing ring_;
  DateReaderPool readers_;
};

}  // namespace velmora::posix
