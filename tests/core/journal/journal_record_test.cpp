#include "core/journal/journal_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace velmora {
namespace {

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
  for (const std::string bad : {"a b", "\\x4", "\\y41", "\\xg0", "tab\there", "\\"}) {
    EXPECT_FALSE(UnescapeField(bad)) << bad;
  }
}

TEST(JournalRecord, LinesAsTheReadmeShowsThem) {
  const RunHeader header{"0123456789abcdef", kRenameRun, "2024-01-05T09:03:07Z", "4242",
                         "/home/u/my photos"};
  const std::string run = EncodeRunStart(header);
  const std::string move = EncodeMove(header.Id, "/p/a.jpg", "/p/20240105090307.jpg");
  EXPECT_EQ(run.substr(0, run.size() - 10),
            "R 0123456789abcdef rename 2024-01-05T09:03:07Z 4242 /home/u/my\\x20photos");
  EXPECT_EQ(move.substr(0, move.size() - 10), "I 0123456789abcdef /p/a.jpg /p/20240105090307.jpg");
  EXPECT_EQ(EncodeContinued(header.Id).substr(0, 18), "C 0123456789abcdef");
  EXPECT_EQ(EncodeUndone("fedcba9876543210", header.Id).substr(0, 35),
            "U fedcba9876543210 0123456789abcdef");
  // Eight hex digits and a newline end every line: the CRC-32 of what stands before the space.
  const std::string body = move.substr(0, move.size() - 10);
  char crc[9];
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
