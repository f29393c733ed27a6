/*
 * Tests the format of one journal line: the CRC-32 it ends with, the escaping of its fields, the
 * exact text of run, move, continued and undone lines, the parsing of records and file identities,
 * and the refusal of damaged lines. Each test writes with the encode functions and reads back with
 * ParseRecord, UnescapeField or ParseIdentity, so writer and reader are checked against each
 * other. Lines go to ParseRecord without their trailing newline, as the reader hands them over.
 */
#include "core/journal/journal_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace velmora {
namespace {

// Empty input gives zero, and the other two inputs give fixed, widely published CRC-32 values, so
// a change to the polynomial, the initial value or the final inversion fails here.
TEST(JournalRecord, Crc32IsTheOneOfZlib) {
  EXPECT_EQ(Crc32(""), 0U);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926U);
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339U);
}

TEST(JournalRecord, FieldsKeepEveryByte) {
  struct Case {
    std::string Bytes;
    std::string Field;
  };
  // Space, newline, backslash, control bytes and 0x7f become \xNN with two lowercase hex digits,
  // so that a field never holds a separator; every other byte stays as it is, and an empty field
  // stays empty.
  const Case cases[] = {
      {"/home/u/a.jpg", "/home/u/a.jpg"},
      {"a b", "a\\x20b"},
      {"new\nline", "new\\x0aline"},
      {"back\\slash", "back\\x5cslash"},
      {std::string("nul\0tab\t", 8), "nul\\x00tab\\x09"},
      {"del\x7f", "del\\x7f"},
      {"caf\xe9 \xe5\x86\x99", "caf\xe9\\x20\xe5\x86\x99"},  // bytes above 0x7F stand as they are
      {"", ""},
      // Longer than a word, escapes at every place in it.
      {"/home/u/Pictures/all/of/them.jpg", "/home/u/Pictures/all/of/them.jpg"},
      {"/home/u/My Pictures/a\\b\x7f/\x01\x02.jpg",
       "/home/u/My\\x20Pictures/a\\x5cb\\x7f/\\x01\\x02.jpg"},
      {"12345678 2345678\n345678\\", "12345678\\x202345678\\x0a345678\\x5c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeField(c.Bytes), c.Field);
    EXPECT_EQ(UnescapeField(c.Field), c.Bytes) << c.Field;
  }
  // Each of these tests false: a raw space or tab, a lone backslash, an escape with fewer than two
  // digits, a letter other than x, or a digit that is not hex.
  for (const std::string bad : {"a b", "\\x4", "\\y41", "\\xg0", "tab\there", "\\"}) {
    EXPECT_FALSE(UnescapeField(bad)) << bad;
  }
}

TEST(JournalRecord, LinesAsTheReadmeShowsThem) {
  const RunHeader header{"0123456789abcdef", kRenameRun, "2024-01-05T09:03:07Z", "4242",
                         "/home/u/my photos"};
  const std::string run = EncodeRunStart(header);
  const std::string move = EncodeMove(header.Id, "/p/a.jpg", "/p/20240105090307.jpg");
  // Cutting the last ten characters drops the space, the eight hex digits and the newline, which
  // leaves the body.
  EXPECT_EQ(run.substr(0, run.size() - 10),
            "R 0123456789abcdef rename 2024-01-05T09:03:07Z 4242 /home/u/my\\x20photos");
  EXPECT_EQ(move.substr(0, move.size() - 10), "I 0123456789abcdef /p/a.jpg /p/20240105090307.jpg");
  // Eighteen characters are the letter, a space and the sixteen-character id.
  EXPECT_EQ(EncodeContinued(header.Id).substr(0, 18), "C 0123456789abcdef");
  // Thirty-five characters are the letter, a space, the undo run's id, a space and the id of the
  // run it undid.
  EXPECT_EQ(EncodeUndone("fedcba9876543210", header.Id).substr(0, 35),
            "U fedcba9876543210 0123456789abcdef");
  // Eight hex digits and a newline end every line: the CRC-32 of what stands before the space.
  const std::string body = move.substr(0, move.size() - 10);
  char crc[9];
  // The %08x format pads with zeros, so the checksum always takes eight characters; nine bytes
  // hold them and the terminating nul.
  std::snprintf(crc, sizeof crc, "%08x", Crc32(body));
  EXPECT_EQ(move.substr(move.size() - 9), std::string(crc) + "\n");
}

TEST(JournalRecord, ParsesWhatItWritesAndAMoveConfirmedInPlace) {
  std::string move = EncodeMove("0123456789abcdef", "/p/new\nline.jpg", "/p/x y.jpg");
  move.pop_back();  // the reader takes lines without their newline
  const auto intended = ParseRecord(move);
  ASSERT_TRUE(intended);
  EXPECT_EQ(intended->Letter, kIntendedLetter);
  EXPECT_EQ(intended->Fields,
            (std::vector<std::string>{"0123456789abcdef", "/p/new\nline.jpg", "/p/x y.jpg"}));

  // Only the first letter changes and the checksum is left alone, yet the line still parses with
  // the same fields; this is how a move is confirmed in place.
  move.front() = kMovedLetter;
  const auto moved = ParseRecord(move);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->Letter, kMovedLetter);
  EXPECT_EQ(moved->Fields, intended->Fields);

  move.front() = kGoneLetter;  // an undo found nothing at the path to move back from
  const auto gone = ParseRecord(move);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->Letter, kGoneLetter);
  EXPECT_EQ(gone->Fields, intended->Fields);
}

TEST(JournalRecord, AMoveToAnotherFileSystemNamesTheIdentityOfItsCopy) {
  const FileIdentity identity{12, 1704445387, 5};
  std::string move = EncodeMoveAcross("0123456789abcdef", "/p/a.jpg", "/q/b b.jpg", identity);
  EXPECT_EQ(move.substr(0, move.size() - 10),
            "A 0123456789abcdef /p/a.jpg /q/b\\x20b.jpg 12 1704445387.000000005");
  move.pop_back();
  // After the newline is popped, the last nine characters are the space and the eight digits.
  const std::string body = move.substr(0, move.size() - 9);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", LineChecksum(body));
  EXPECT_EQ(move.substr(move.size() - 8), crc);

  move.front() = kAcrossMadeLetter;  // the copy stands: confirmed in place, checked as A
  const auto made = ParseRecord(move);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Letter, kAcrossMadeLetter);
  ASSERT_EQ(made->Fields.size(), 5U);
  EXPECT_EQ(ParseIdentity(made->Fields[3], made->Fields[4]), identity);
  // B and A lines give the same LineChecksum, so turning A into B in place needs no new checksum.
  EXPECT_EQ(LineChecksum("B" + body.substr(1)), LineChecksum(body));
}

TEST(JournalRecord, AnIdentityIsReadOnlyWithinItsRange) {
  struct Case {
    const char* Size;
    const char* Written;
    std::optional<FileIdentity> Identity;
  };
  // The size is a plain unsigned decimal. The stamp is signed seconds, a dot and exactly nine
  // digits of nanoseconds, so "-1.500000000" gives seconds -1 and nanoseconds 500000000. Digits
  // past the 64-bit range are refused, and so are any other shapes.
  const Case cases[] = {
      {"12", "1704445387.000000005", FileIdentity{12, 1704445387, 5}},
      {"0", "-1.500000000", FileIdentity{0, -1, 500000000}},
      {"18446744073709551615", "9223372036854775807.999999999",
       FileIdentity{18446744073709551615U, 9223372036854775807, 999999999}},
      {"1", "-9223372036854775808.000000000",
       FileIdentity{1, std::numeric_limits<std::int64_t>::min(), 0}},
      // Digits that the first test passes and no value holds.
      {"1", "9999999999999999999.000000000", std::nullopt},
      {"99999999999999999999", "1.000000000", std::nullopt},
      {"1", "9223372036854775808.000000000", std::nullopt},
      {"1", "-9223372036854775809.000000000", std::nullopt},
      // No shape the journal writes.
      {"1", "+1.000000000", std::nullopt},
      {"+1", "1.000000000", std::nullopt},
      {"1", "1.00000000", std::nullopt},
      {"1", "1.0000000000", std::nullopt},
      {"1", "1", std::nullopt},
      {"1", ".000000000", std::nullopt},
      {"1", "-.000000000", std::nullopt},
      {"", "1.000000000", std::nullopt},
      {"1", " 1.000000000", std::nullopt},
      {"0x1", "1.000000000", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIdentity(c.Size, c.Written), c.Identity) << c.Size << " " << c.Written;
  }
}

TEST(JournalRecord, RefusesTornDamagedAndStrangeLines) {
  std::string move = EncodeMove("0123456789abcdef", "/p/a.jpg", "/p/b.jpg");
  move.pop_back();
  std::string flipped = move;
  flipped[20] = 'q';  // one byte of a path changed
  std::string otherLetter = move;
  otherLetter.front() = 'C';  // only I and M share a checksum
  std::string unknown = EncodeContinued("x");
  unknown.pop_back();
  unknown.front() = 'Z';
  // A byte changed, a cut, a trailing space, a foreign letter, or an empty or all-nul line each
  // leave ParseRecord with no record.
  const std::string cases[] = {
      move.substr(0, move.size() - 1),  // torn in the checksum
      move.substr(0, move.size() / 2),  // torn in a path
      flipped,
      otherLetter,
      unknown,
      move + " ",
      "",
      std::string(40, '\0'),
  };
  for (const std::string& line : cases) {
    EXPECT_FALSE(ParseRecord(line)) << line;
  }
}

}  // namespace
}  // namespace velmora
