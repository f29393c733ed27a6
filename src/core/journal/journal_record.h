#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/file_services.h"

namespace velmora {

// The rename journal is text, one record a line, each line ending in the CRC-32 of what stands
// before it, so that a reader keeps what a killed run had written and stops at a torn line.
// Fields are separated by one space. A field's bytes stand as they are except the space and the
// other bytes up to 0x20, 0x7F and the backslash, which are written \xHH, so any path survives
// and a line never holds a raw newline. The checksum is eight lower-case hex digits over the
// line up to the space before it, a letter that confirms a record counted as the letter it
// confirms (M and G as I, B as A, K as P, F as D): a record is confirmed by turning its letter
// in place, one byte, without writing the line again.
//
// Each record, its fields after the run's id, when it is written, and what an undo does with
// it. "Before" is the write-ahead order: the record is in the journal before the change it
// describes can be seen, so a run killed at any point has recorded every change it made.
// "After" confirms a record before it, or takes a change back: such a record, were it written
// first, would hide a change that then never came.
//
// clang-format off
//   R kind started process folder   first   a run begins (kind: below)
//   C                               -       the run goes on in a further chunk
//   U undone-run                    first   an undo run's run to put back
//   I old new                       before  a move on one file system about to be made.
//                                           Undo: moves new back to old; with nothing at new
//                                           and a file at old, the move never came: settled.
//   M old new                       after   I once the move is made. Undo: moves new to old.
//   G old new                       after   I when nothing stood at old (only an undo writes
//                                           it). Undo: nothing; no later undo tries it.
//   A old new size written          before  a move to another file system about to be made:
//                                           a copy of old at new, which takes size and written,
//                                           then old's removal once the copy is durable.
//                                           Undo: as I; a copy at new that still has size and
//                                           written, beside a file at old with its bytes, is
//                                           removed (the source never left).
//   B old new size written          after   A once the copy stands at new; old leaves with its
//                                           group's round, or X takes the move back. Undo: as
//                                           M, and as A where old is still there.
//   P old new size written          before  a copy of old about to be made at new
//   K old new size written          after   P once the copy is made. Undo: removes the copy
//                                           while it still has size and written.
//   X path                          after   what the run made at path is gone again: a copy
//                                           removed, or a move taken back, as a group that
//                                           could not move whole takes them back; it settles
//                                           the newest copy or move to path. In an undo run:
//                                           a copy it removed (or found gone or changed).
//   D folder                        before  a folder about to be made
//   F folder                        after   D once it is made. Undo: removes it where it is
//                                           empty again, the deepest first.
// clang-format on
//
// A size and a written stamp ("seconds.nanoseconds" since 1970, UTC) are a source's as its copy
// began, which the copy takes; a symbolic link moved to another file system is made anew with
// its own. An undo removes a copy only while it still has them: a file under that name since is
// no copy of this run's.
//
// A run of kind "undo-moves" (an --undo) writes its U line first and then each file it moves
// back as a move of its own, from the run's new path to its old one (I, then M, or G when
// nothing stood at the new path any more, which no later undo can bring back either); it never
// writes A or B. The run it names counts as undone once every move of it is back or gone. A run
// of kind "undo", as earlier versions wrote them, recorded no moves: its U line reversed the
// whole run at once. Earlier versions recorded a move to another file system as I and M, and a
// group taken back as moves back, which a reader takes back as X does.

// Who wrote a run, and where: the run is told apart from runs beside it by its id.
struct RunHeader {
  std::string Id;       // 16 hex digits, fresh for every run
  std::string Kind;     // kRenameRun or kUndoMovesRun (kUndoRun in older journals)
  std::string Started;  // UTC, "YYYY-MM-DDThh:mm:ssZ"
  std::string Process;  // the process id, in decimal
  std::string Folder;   // the working folder, absolute
};

inline constexpr char kRenameRun[] = "rename";
inline constexpr char kUndoMovesRun[] = "undo-moves";
inline constexpr char kUndoRun[] = "undo";  // only read: the undo of earlier versions

inline constexpr char kRunLetter = 'R';
inline constexpr char kContinuedLetter = 'C';
inline constexpr char kUndoneLetter = 'U';
inline constexpr char kIntendedLetter = 'I';
inline constexpr char kMovedLetter = 'M';
inline constexpr char kGoneLetter = 'G';
inline constexpr char kCopyIntendedLetter = 'P';
inline constexpr char kCopiedLetter = 'K';
inline constexpr char kCopyGoneLetter = 'X';
inline constexpr char kFolderIntendedLetter = 'D';
inline constexpr char kFolderMadeLetter = 'F';
inline constexpr char kAcrossIntendedLetter = 'A';
inline constexpr char kAcrossMadeLetter = 'B';

// The shape of each record of the table above, which the writer and the reader both take from
// here: its letter, the letter its checksum counts it as (the record it confirms, else itself),
// and the number of its fields after the letter, the run's id first.
struct RecordShape {
  char Letter;
  char CheckedAs;
  std::size_t Fields;
};
inline constexpr RecordShape kRecordShapes[] = {
    {kRunLetter, kRunLetter, 5},
    {kContinuedLetter, kContinuedLetter, 1},
    {kUndoneLetter, kUndoneLetter, 2},
    {kIntendedLetter, kIntendedLetter, 3},
    {kMovedLetter, kIntendedLetter, 3},
    {kGoneLetter, kIntendedLetter, 3},
    {kAcrossIntendedLetter, kAcrossIntendedLetter, 5},
    {kAcrossMadeLetter, kAcrossIntendedLetter, 5},
    {kCopyIntendedLetter, kCopyIntendedLetter, 5},
    {kCopiedLetter, kCopyIntendedLetter, 5},
    {kCopyGoneLetter, kCopyGoneLetter, 2},
    {kFolderIntendedLetter, kFolderIntendedLetter, 2},
    {kFolderMadeLetter, kFolderIntendedLetter, 2},
};

// The stamp as the journal writes it, and back; no value for text it never writes.
std::string WrittenText(const FileIdentity& identity);
std::optional<FileIdentity> ParseIdentity(std::string_view size, std::string_view written);

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320).
std::uint32_t Crc32(std::string_view bytes);
// The checksum of a line whose body (without the space and the checksum) is body, its letter
// counted as the letter it confirms.
std::uint32_t LineChecksum(std::string_view body);

// A field as the journal writes it, and back; no value for text that no field writes.
std::string EscapeField(std::string_view bytes);
std::optional<std::string> UnescapeField(std::string_view field);

// Each record as a whole line, newline included. A move is written as intended (I).
std::string EncodeRunStart(const RunHeader& header);
std::string EncodeContinued(std::string_view runId);
std::string EncodeMove(std::string_view runId, std::string_view oldPath, std::string_view newPath);
std::string EncodeUndone(std::string_view runId, std::string_view undoneRunId);
std::string EncodeCopy(std::string_view runId, std::string_view oldPath, std::string_view newPath,
                       const FileIdentity& identity);
std::string EncodeMoveAcross(std::string_view runId, std::string_view oldPath,
                             std::string_view newPath, const FileIdentity& identity);
std::string EncodeCopyGone(std::string_view runId, std::string_view path);
std::string EncodeFolder(std::string_view runId, std::string_view folder);
// The same move into line, whose storage is kept: for the writer of a batch's records.
void EncodeMove(std::string& line, std::string_view runId, std::string_view oldPath,
                std::string_view newPath);

// One line (without its newline) whose checksum holds, split into its letter and its fields,
// unescaped; no value for a line that is torn, damaged or of no known shape.
struct ParsedRecord {
  char Letter = '\0';
  std::vector<std::string> Fields;  // the fields after the letter, without the checksum
};
std::optional<ParsedRecord> ParseRecord(std::string_view line);

}  // namespace velmora
