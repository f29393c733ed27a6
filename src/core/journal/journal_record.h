#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/file_services.h"

namespace velmora {

// The rename journal is text, one record a line, each line ending in the CRC-32 of what stands
// before it, so that a reader keeps what a killed run had written and stops at a torn line:
//
//   R <run> <kind> <started> <process> <folder> <crc>   a run begins (kind: see below)
//   C <run> <crc>                                        the run goes on in a further chunk
//   I <run> <old> <new> <crc>                            a move about to be made
//   M <run> <old> <new> <crc>                            the same line once the move is made
//   G <run> <old> <new> <crc>                            the same line when nothing stood at old
//   U <run> <undone-run> <crc>                           an undo run's run to put back
//   P <run> <old> <new> <size> <written> <crc>           a copy about to be made of old at new
//   K <run> <old> <new> <size> <written> <crc>           the same line once the copy is made
//   X <run> <path> <crc>                                 a copy the run made is gone again
//   D <run> <folder> <crc>                               a folder about to be made
//   F <run> <folder> <crc>                               the same line once it is made
//
// Fields are separated by one space. A field's bytes stand as they are except the space and the
// other bytes up to 0x20, 0x7F and the backslash, which are written \xHH, so any path survives
// and a line never holds a raw newline. The checksum is eight lower-case hex digits over the
// line up to the space before it, the letter of a move counted as I: a move is confirmed by
// turning its I into M (or G) in place, one byte, without writing the line again. So are a copy
// (P into K, checked as P) and a folder (D into F, checked as D).
//
// A copy's size and written stamp ("seconds.nanoseconds" since 1970, UTC) are its source's as
// the copy began, which the copy takes: an undo removes only a copy that still has them. X comes
// from the run that made the copy, which took it back when its group could not keep it, or from
// an undo run that removed it (or found it gone, or changed since, and left it).
//
// A run of kind "undo-moves" (an --undo) writes its U line first and then each file it moves
// back as a move of its own, from the run's new path to its old one; G marks a file that was no
// longer at its new path, which no later undo can bring back either. The run it names counts as
// undone once every move of it is back or gone. A run of kind "undo", as earlier versions wrote
// them, recorded no moves: its U line reversed the whole run at once.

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

inline constexpr char kIntendedLetter = 'I';
inline constexpr char kMovedLetter = 'M';
inline constexpr char kGoneLetter = 'G';
inline constexpr char kCopyIntendedLetter = 'P';
inline constexpr char kCopiedLetter = 'K';
inline constexpr char kCopyGoneLetter = 'X';
inline constexpr char kFolderIntendedLetter = 'D';
inline constexpr char kFolderMadeLetter = 'F';

// The stamp as the journal writes it, and back; no value for text it never writes.
std::string WrittenText(const FileIdentity& identity);
std::optional<FileIdentity> ParseIdentity(std::string_view size, std::string_view written);

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320).
std::uint32_t Crc32(std::string_view bytes);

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
