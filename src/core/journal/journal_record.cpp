#include "core/journal/journal_record.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace velmora {

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t value = byte;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1U) != 0 ? 0xEDB88320U ^ (value >> 1) : value >> 1;
    }
    table[byte] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kCrcDigits = 8;

bool MustEscape(unsigned char byte) {
  return byte <= 0x20 || byte == 0x7F || byte == '\\';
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

// The letter the checksum counts: a move is checked as it was first written.
char CheckedLetter(char letter) {
  return letter == kMovedLetter ? kIntendedLetter : letter;
}

// The running CRC-32 register, before its final inversion.
std::uint32_t CrcStep(std::uint32_t crc, std::string_view bytes) {
  for (const char byte : bytes) {
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFFU] ^ (crc >> 8);
  }
  return crc;
}

// body is the line without its checksum; its first byte is the letter.
std::uint32_t LineCrc(std::string_view body) {
  if (body.empty()) {
    return Crc32(body);
  }
  const char letter = CheckedLetter(body.front());
  return CrcStep(CrcStep(0xFFFFFFFFU, std::string_view(&letter, 1)), body.substr(1)) ^ 0xFFFFFFFFU;
}

// body (letter and fields, each after one space) with the checksum and the newline.
std::string Finish(std::string body) {
  const std::uint32_t crc = LineCrc(body);
  body += ' ';
  for (std::size_t digit = kCrcDigits; digit-- > 0;) {
    body += kHexDigits[(crc >> (4 * digit)) & 0xFU];
  }
  body += '\n';
  return body;
}

std::string Body(char letter, std::initializer_list<std::string_view> escapedFields) {
  std::string body(1, letter);
  for (const std::string_view field : escapedFields) {
    body += ' ';
    body += field;
  }
  return body;
}

// The number of fields after the letter that each record has.
std::optional<std::size_t> FieldCount(char letter) {
  switch (letter) {
    case 'R':
      return 5;
    case 'C':
      return 1;
    case kIntendedLetter:
    case kMovedLetter:
      return 3;
    case 'U':
      return 2;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  return CrcStep(0xFFFFFFFFU, bytes) ^ 0xFFFFFFFFU;
}

std::string EscapeField(std::string_view bytes) {
  std::string field;
  field.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (MustEscape(value)) {
      field += "\\x";
      field += kHexDigits[value >> 4];
      field += kHexDigits[value & 0xFU];
    } else {
      field += byte;
    }
  }
  return field;
}

std::optional<std::string> UnescapeField(std::string_view field) {
  std::string bytes;
  bytes.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto value = static_cast<unsigned char>(field[i]);
    if (value != '\\') {
      if (MustEscape(value)) {
        return std::nullopt;
      }
      bytes += field[i];
      continue;
    }
    if (field.size() - i < 4 || field[i + 1] != 'x') {
      return std::nullopt;
    }
    const int high = HexValue(field[i + 2]);
    const int low = HexValue(field[i + 3]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return bytes;
}

std::string EncodeRunStart(const RunHeader& header) {
  return Finish(
      Body('R', {EscapeField(header.Id), EscapeField(header.Kind), EscapeField(header.Started),
                 EscapeField(header.Process), EscapeField(header.Folder)}));
}

std::string EncodeContinued(std::string_view runId) {
  return Finish(Body('C', {EscapeField(runId)}));
}

std::string EncodeMove(std::string_view runId, std::string_view oldPath, std::string_view newPath) {
  return Finish(
      Body(kIntendedLetter, {EscapeField(runId), EscapeField(oldPath), EscapeField(newPath)}));
}

std::string EncodeUndone(std::string_view runId, std::string_view undoneRunId) {
  return Finish(Body('U', {EscapeField(runId), EscapeField(undoneRunId)}));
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
  const std::optional<std::size_t> count = FieldCount(body.front());
  if (!count || body.size() < 2 || body[1] != ' ') {
    return std::nullopt;
  }
  ParsedRecord record;
  record.Letter = body.front();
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
  if (record.Fields.size() != *count) {
    return std::nullopt;
  }
  return record;
}

}  // namespace velmora
