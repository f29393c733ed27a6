#include "platform/icu/cldr_pattern.h"

#include <vector>

namespace velmora {

namespace {

// One piece of a CLDR pattern: a field (a run of one ASCII letter) or a literal character.
struct Piece {
  char16_t Letter = 0;  // 0 for a literal
  int Count = 0;
  char16_t Literal = 0;
  bool Quoted = false;  // the literal stood inside quotes
};

bool IsPatternLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// CLDR quoting: text between apostrophes is literal, and two apostrophes are one apostrophe,
// inside quotes or not.
std::vector<Piece> Pieces(const icu::UnicodeString& pattern) {
  std::vector<Piece> pieces;
  bool inQuotes = false;
  int32_t i = 0;
  const int32_t length = pattern.length();
  while (i < length) {
    char16_t c = pattern.charAt(i);
    if (c == u'\'') {
      if (i + 1 < length && pattern.charAt(i + 1) == u'\'') {
        pieces.push_back({0, 0, u'\'', inQuotes});
        i += 2;
      } else {
        inQuotes = !inQuotes;
        ++i;
      }
      continue;
    }
    if (!inQuotes && IsPatternLetter(c)) {
      int32_t end = i;
      while (end < length && pattern.charAt(end) == c) {
        ++end;
      }
      pieces.push_back({c, end - i, 0, false});
      i = end;
      continue;
    }
    pieces.push_back({0, 0, c, inQuotes});
    ++i;
  }
  return pieces;
}

const char16_t* DatePicture(char16_t letter, int count) {
  switch (letter) {
    case u'G':
      return u"gg";
    case u'y':
    case u'Y':
    case u'u':
    case u'U':
    case u'r':
      return count == 2 ? u"yy" : u"yyyy";
    case u'M':
    case u'L':
      switch (count) {
        case 1:
          return u"M";
        case 2:
          return u"MM";
        case 4:
          return u"MMMM";
        default:  // 3, and the narrow form, which the picture letters do not have
          return u"MMM";
      }
    case u'd':
      return count == 1 ? u"d" : u"dd";
    case u'c':
    case u'e':
      if (count <= 2) {
        return u"";  // the day of the week as a number
      }
      [[fallthrough]];
    case u'E':
      return count == 4 ? u"dddd" : u"ddd";
    default:
      return u"";
  }
}

bool IsNumericField(const Piece& piece) {
  switch (piece.Letter) {
    case u'y':
    case u'Y':
    case u'u':
    case u'r':
    case u'H':
    case u'h':
    case u'K':
    case u'k':
    case u'm':
    case u's':
      return true;
    case u'M':
    case u'L':
    case u'd':
      return piece.Count <= 2;
    default:
      return false;
  }
}

// Writes literal text so that the name pattern scanner reads it back as the same text.
class PictureWriter {
 public:
  void Field(const char16_t* picture) {
    if (*picture == 0) {
      return;
    }
    CloseQuote();
    // A run that met the one before it would merge with it ("d" then "dddd" reads "ddddd"); an
    // empty quoted text between them writes nothing and keeps them apart.
    if (!out_.isEmpty() && out_.charAt(out_.length() - 1) == picture[0]) {
      out_.append(u"''");
    }
    out_.append(picture);
  }

  void Literal(char16_t c, bool quoted) {
    if (c == u'\'') {
      CloseQuote();
      out_.append(u"\"'\"");
    } else if (quoted || c == u'"' || IsPatternLetter(c)) {
      if (!open_) {
        out_.append(u'\'');
        open_ = true;
      }
      out_.append(c);
    } else {
      CloseQuote();
      out_.append(c);
    }
  }

  icu::UnicodeString Take() {
    CloseQuote();
    return out_;
  }

 private:
  void CloseQuote() {
    if (open_) {
      out_.append(u'\'');
      open_ = false;
    }
  }

  icu::UnicodeString out_;
  bool open_ = false;
};

}  // namespace

icu::UnicodeString DatePictureFromCldr(const icu::UnicodeString& pattern) {
  PictureWriter writer;
  for (const Piece& piece : Pieces(pattern)) {
    if (piece.Letter != 0) {
      writer.Field(DatePicture(piece.Letter, piece.Count));
    } else {
      writer.Literal(piece.Literal, piece.Quoted);
    }
  }
  return writer.Take();
}

std::optional<icu::UnicodeString> NumericFieldSeparator(const icu::UnicodeString& pattern) {
  std::vector<Piece> pieces = Pieces(pattern);
  const Piece* previousField = nullptr;
  icu::UnicodeString between;
  for (const Piece& piece : pieces) {
    if (piece.Letter == 0) {
      between.append(piece.Literal);
      continue;
    }
    if (previousField != nullptr && IsNumericField(*previousField) && IsNumericField(piece)) {
      return between;
    }
    previousField = &piece;
    between.remove();
  }
  return std::nullopt;
}

std::optional<ClockSettings> ClockSettingsOf(const icu::UnicodeString& timePattern) {
  std::optional<ClockSettings> clock;
  bool markerSeen = false;
  for (const Piece& piece : Pieces(timePattern)) {
    switch (piece.Letter) {
      case u'a':
      case u'b':
      case u'B':
        markerSeen = true;
        break;
      case u'h':
      case u'K':
      case u'H':
      case u'k':
        if (!clock) {
          clock = ClockSettings{piece.Letter == u'h' || piece.Letter == u'K', piece.Count >= 2,
                                markerSeen};
        }
        break;
      default:
        break;
    }
  }
  return clock;
}

}  // namespace velmora
