#include "core/journal/journal_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace velmora {

namespace {

// Eight tables for CRC-32 eight bytes at a step ("slicing by 8"): table 0 is the byte-wise
// table, table k the CRC of a byte followed by k zero bytes. The journal checks two paths for
// every file of a batch, so the step count matters.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t value = byte;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1U) != 0 ? 0xEDB88320U ^ (value >> 1) : value >> 1;
    }
    tables[0][byte] = value;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t previous = tables[k - 1][byte];
      tables[k][byte] = (previous >> 8) ^ tables[0][previous & 0xFFU];
    }
  }
  return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

// Four bytes from p, the first the lowest, as the reflected CRC takes them.
std::uint32_t LowFirst(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The running CRC-32 register, before its final inversion.
std::uint32_t CrcStep(std::uint32_t crc, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  for (; left >= 8; left -= 8, p += 8) {
    const std::uint32_t one = crc ^ LowFirst(p);
    const std::uint32_t two = LowFirst(p + 4);
    crc = kCrcTables[7][one & 0xFFU] ^ kCrcTables[6][(one >> 8) & 0xFFU] ^
          kCrcTables[5][(one >> 16) & 0xFFU] ^ kCrcTables[4][one >> 24] ^
          kCrcTables[3][two & 0xFFU] ^ kCrcTables[2][(two >> 8) & 0xFFU] ^
          kCrcTables[1][(two >> 16) & 0xFFU] ^ kCrcTables[0][two >> 24];
  }
  for (; left > 0; --left, ++p) {
    crc = kCrcTables[0][(crc ^ *p) & 0xFFU] ^ (crc >> 8);
  }
  return crc;
}

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kCrcDigits = 8;

constexpr bool MustEscape(unsigned char byte) {
  return byte <= 0x20 || byte == 0x7F || byte == '\\';
}

constexpr std::array<bool, 256> MakeEscapeTable() {
  std::array<bool, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = MustEscape(static_cast<unsigned char>(byte));
  }
  return table;
}

constexpr std::array<bool, 256> kEscaped = MakeEscapeTable();

// Whether any of the eight bytes of word needs an escape: the classic word-at-a-time tests
// (any byte below 0x21; any byte equal to 0x7F or to the backslash, as a zero after an xor). They
// are exact for the word as a whole, which is all that is asked.
constexpr bool AnyEscaped(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighs = 0x8080808080808080U;
  const auto anyZero = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
  const bool anyBelow = ((word - kOnes * 0x21U) & ~word & kHighs) != 0;
  return anyBelow || anyZero(word ^ (kOnes * 0x7FU)) || anyZero(word ^ (kOnes * '\\'));
}

static_assert(!AnyEscaped(0x6768696A6B6C6D6EU) && AnyEscaped(0x6768696A6B205D6EU) &&
              AnyEscaped(0x7F68696A6B6C6D6EU) && AnyEscaped(0x67685C6A6B6C6D6EU) &&
              !AnyEscaped(0xFFE9A1802122217EU) && AnyEscaped(0x6768696A6B6C6D00U));

// Where the run of bytes from i that needs no escape ends: the first byte that does, or the
// end. The run is passed over eight bytes at a step, as the journal writes two paths for every
// file of a batch and a reader of a pruned or undone journal takes two for every file of a run.
std::size_t PlainRunEnd(std::string_view bytes, std::size_t i) {
  for (std::uint64_t word = 0; bytes.size() - i >= sizeof word; i += sizeof word) {
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if (AnyEscaped(word)) {
      break;
    }
  }
  while (i < bytes.size() && !kEscaped[static_cast<unsigned char>(bytes[i])]) {
    ++i;
  }
  return i;
}

// Appends bytes to line as a field. Runs that need no escape, the whole of most paths, go in
// one append.
void AppendEscaped(std::string& line, std::string_view bytes) {
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t plain = 0;  // [plain, i) needs no escape and is not appended yet
  std::size_t i = 0;
  while (true) {
    i = PlainRunEnd(bytes, i);
    if (i == size) {
      break;
    }
    const auto value = static_cast<unsigned char>(data[i]);
    const char escape[4] = {'\\', 'x', kHexDigits[value >> 4], kHexDigits[value & 0xFU]};
    line.append(data + plain, i - plain);
    line.append(escape, sizeof escape);
    plain = ++i;
  }
  line.append(data + plain, size - plain);
}

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  if (digit >= 'a' && digit <= 'f') {
    return digit - 'a' + 10;
  }
  return -1;
}

// kRecordShapes by letter, so that a line's letter costs one look.
struct ShapeByLetter {
  std::array<const RecordShape*, 128> Of{};
};

constexpr ShapeByLetter MakeShapeByLetter() {
  ShapeByLetter table;
  for (const RecordShape& shape : kRecordShapes) {
    table.Of[static_cast<unsigned char>(shape.Letter)] = &shape;
  }
  return table;
}

constexpr ShapeByLetter kShapeByLetter = MakeShapeByLetter();

const RecordShape* ShapeOf(char letter) {
  const auto index = static_cast<unsigned char>(letter);
  return index < kShapeByLetter.Of.size() ? kShapeByLetter.Of[index] : nullptr;
}

// The letter the checksum counts: a confirmation is checked as the record it confirms.
char CheckedLetter(char letter) {
  const RecordShape* shape = ShapeOf(letter);
  return shape != nullptr ? shape->CheckedAs : letter;
}

// body is the line without its checksum; its first byte is the letter.
std::uint32_t LineCrc(std::string_view body) {
  if (body.empty()) {
    return Crc32(body);
  }
  const char letter = CheckedLetter(body.front());
  return CrcStep(CrcStep(0xFFFFFFFFU, std::string_view(&letter, 1)), body.substr(1)) ^ 0xFFFFFFFFU;
}

// line becomes the letter and each field after one space, with the checksum and the newline.
// line keeps its storage, so a caller that writes many lines allocates for the first only.
void WriteLine(std::string& line, char letter, std::initializer_list<std::string_view> fields) {
  line.clear();
  line += letter;
  for (const std::string_view field : fields) {
    line += ' ';
    AppendEscaped(line, field);
  }
  const std::uint32_t crc = LineCrc(line);
  char end[1 + kCrcDigits + 1];
  end[0] = ' ';
  for (std::size_t digit = 0; digit < kCrcDigits; ++digit) {
    end[1 + digit] = kHexDigits[(crc >> (4 * (kCrcDigits - 1 - digit))) & 0xFU];
  }
  end[sizeof end - 1] = '\n';
  line.append(end, sizeof end);
}

std::string Line(char letter, std::initializer_list<std::string_view> fields) {
  std::string line;
  WriteLine(line, letter, fields);
  return line;
}

// A record of two paths and the identity of the copy made at the second.
std::string IdentityLine(char letter, std::string_view runId, std::string_view oldPath,
                         std::string_view newPath, const FileIdentity& identity) {
  const std::string size = std::to_string(identity.Size);
  const std::string written = WrittenText(identity);
  return Line(letter, {runId, oldPath, newPath, size, written});
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  return CrcStep(0xFFFFFFFFU, bytes) ^ 0xFFFFFFFFU;
}

std::uint32_t LineChecksum(std::string_view body) {
  return LineCrc(body);
}

std::string EscapeField(std::string_view bytes) {
  std::string field;
  AppendEscaped(field, bytes);
  return field;
}

std::optional<std::string> UnescapeField(std::string_view field) {
  std::string bytes;
  bytes.reserve(field.size());
  std::size_t i = 0;
  while (true) {
    // A run of plain bytes, the whole of most paths, goes in one append.
    const std::size_t plain = i;
    i = PlainRunEnd(field, i);
    bytes.append(field.data() + plain, i - plain);
    if (i == field.size()) {
      return bytes;
    }
    if (field[i] != '\\' || field.size() - i < 4 || field[i + 1] != 'x') {
      return std::nullopt;
    }
    const int high = HexValue(field[i + 2]);
    const int low = HexValue(field[i + 3]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes += static_cast<char>(high * 16 + low);
    i += 4;
  }
}

std::string EncodeRunStart(const RunHeader& header) {
  return Line(kRunLetter, {header.Id, header.Kind, header.Started, header.Process, header.Folder});
}

void EncodeMove(std::string& line, std::string_view runId, std::string_view oldPath,
                std::string_view newPath) {
  WriteLine(line, kIntendedLetter, {runId, oldPath, newPath});
}

std::string EncodeContinued(std::string_view runId) {
  return Line(kContinuedLetter, {runId});
}

std::string EncodeMove(std::string_view runId, std::string_view oldPath, std::string_view newPath) {
  return Line(kIntendedLetter, {runId, oldPath, newPath});
}

std::string EncodeUndone(std::string_view runId, std::string_view undoneRunId) {
  return Line(kUndoneLetter, {runId, undoneRunId});
}

std::string WrittenText(const FileIdentity& identity) {
  char nanoseconds[16];
  std::snprintf(nanoseconds, sizeof nanoseconds, ".%09u",
                static_cast<unsigned>(identity.WriteNanoseconds));
  return std::to_string(identity.WriteSeconds) + nanoseconds;
}

std::optional<FileIdentity> ParseIdentity(std::string_view size, std::string_view written) {
  // Digits only, as the journal writes them (from_chars alone would take what no field holds),
  // and values in range: a field of 19 nines passes the first test, not the second.
  const auto digits = [](std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const auto parse = [](std::string_view text, auto& value) {
    const char* const end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
  };
  const std::size_t dot = written.find('.');
  if (dot == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view seconds = written.substr(0, dot);
  const std::string_view nanoseconds = written.substr(dot + 1);
  const bool negative = !seconds.empty() && seconds.front() == '-';
  FileIdentity identity;
  std::uint32_t fraction = 0;
  if (!digits(size) || !digits(seconds.substr(negative ? 1 : 0)) || nanoseconds.size() != 9 ||
      !digits(nanoseconds) || !parse(size, identity.Size) ||
      !parse(seconds, identity.WriteSeconds) || !parse(nanoseconds, fraction)) {
    return std::nullopt;
  }
  identity.WriteNanoseconds = fraction;
  return identity;
}

std::string EncodeCopy(std::string_view runId, std::string_view oldPath, std::string_view newPath,
                       const FileIdentity& identity) {
  return IdentityLine(kCopyIntendedLetter, runId, oldPath, newPath, identity);
}

std::string EncodeMoveAcross(std::string_view runId, std::string_view oldPath,
                             std::string_view newPath, const FileIdentity& identity) {
  return IdentityLine(kAcrossIntendedLetter, runId, oldPath, newPath, identity);
}

std::string EncodeCopyGone(std::string_view runId, std::string_view path) {
  return Line(kCopyGoneLetter, {runId, path});
}

std::string EncodeFolder(std::string_view runId, std::string_view folder) {
  return Line(kFolderIntendedLetter, {runId, folder});
}

std::optional<ParsedRecord> ParseRecord(std::string_view line) {
  // The shortest line is "C x 12345678".
  if (line.size() < 2 + 1 + kCrcDigits || line[line.size() - kCrcDigits - 1] != ' ') {
    return std::nullopt;
  }
  const std::string_view body = line.substr(0, line.size() - kCrcDigits - 1);
  std::uint32_t written = 0;
  for (const char digit : line.substr(body.size() + 1)) {
    const int value = HexValue(digit);
    if (value < 0) {
      return std::nullopt;
    }
    written = written << 4 | static_cast<std::uint32_t>(value);
  }
  if (written != LineCrc(body)) {
    return std::nullopt;
  }
  const RecordShape* shape = ShapeOf(body.front());
  if (shape == nullptr || body.size() < 2 || body[1] != ' ') {
    return std::nullopt;
  }
  ParsedRecord record;
  record.Letter = body.front();
  record.Fields.reserve(shape->Fields);
  std::size_t start = 2;
  while (true) {
    const std::size_t space = body.find(' ', start);
    std::optional<std::string> field = UnescapeField(body.substr(start, space - start));
    if (!field) {
      return std::nullopt;
    }
    record.Fields.push_back(std::move(*field));
    if (space == std::string_view::npos) {
      break;
    }
    start = space + 1;
  }
  if (record.Fields.size() != shape->Fields) {
    return std::nullopt;
  }
  return record;
}

}  // namespace velmora
