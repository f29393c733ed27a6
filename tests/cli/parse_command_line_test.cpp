/*
 * Tests ParseCommandLine by turning each result into one line, so that a case is just an argument
 * list and the string it must come to. Parsed gives "refused: " and the problem for a UsageError,
 * and otherwise Summary of the options. Summary starts with the mode's word, then adds a word for
 * each field that differs from a default-built CommandOptions, in a fixed order; an option that
 * leaves its field at the default therefore adds nothing. The option-table tests read OptionTable
 * and HelpText to check that each row is accepted under its names, appears in the help, and is
 * wrapped in one column.
 */
#include "cli/parse_command_line.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "cli/option_table.h"
#include "core/batch/media_kind.h"
#include "core/datetime/date_shift.h"
#include "core/taken/date_source.h"

// The parser and --help against the rows of the option table. The parser is a plain function of
// the arguments and the build, so the Windows build's refusals are checked here on every build.

namespace velmora::cli {
namespace {

// The default-built options that each field of a result is compared with.
const CommandOptions kDefaults;

// An empty list gives "", which is how "--extensions=" comes out as "extensions=".
std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (std::size_t index = 0; index < items.size(); ++index) {
    text += (index > 0 ? separator : "") + items[index];
  }
  return text;
}

// What a command line came to, one word for each field that is not its default.
std::string Summary(const CommandOptions& options) {
  // Indexed by Mode's integer value, so this order has to follow CommandMode's.
  constexpr const char* kModes[] = {"rename", "format", "undo", "help", "version"};
  std::string text = kModes[static_cast<int>(options.Mode)];
  if (options.Mode == CommandMode::Help || options.Mode == CommandMode::Version) {
    return text;  // nothing else of the command line counts
  }
  const BatchSettings& settings = options.Settings;
  if (settings.Pattern != kDefaults.Settings.Pattern) {
    text += " pattern=" + settings.Pattern;
  }
  // Only a departure from the default stamp is named, so --modified adds nothing and --created
  // adds "created".
  if (settings.Stamp != kDefaults.Settings.Stamp) {
    text += " created";
  }
  // Sources are listed whenever there are any, without comparing them with the default; a plain
  // file argument is expected to leave none.
  for (std::size_t index = 0; index < settings.DateSources.size(); ++index) {
    text +=
        (index == 0 ? " sources=" : ",") + std::string(DateSourceWord(settings.DateSources[index]));
  }
  if (settings.Shift != kDefaults.Settings.Shift) {
    text += " shift=" + DateShiftText(settings.Shift);
  }
  // Items first, then "+media" when the media word was given, so "--extensions media" comes out as
  // "extensions=+media" and "media,txt,media" as "txt+media".
  if (settings.Extensions != kDefaults.Settings.Extensions) {
    text += " extensions=" + Joined(settings.Extensions.Items(), ",") +
            (settings.Extensions.HoldsMedia() ? "+media" : "");
  }
  if (settings.Moves.OnCollision != kDefaults.Settings.Moves.OnCollision) {
    text += " suffix";
  }
  // Given as exactly the default list, sidecars add nothing; the cases show that list as
  // xmp,XMP,aae,AAE,thm,THM,lrv,LRV,pp3,dop.
  if (settings.Sidecars != kDefaults.Settings.Sidecars) {
    text += " sidecars=" + Joined(settings.Sidecars, ",");
  }
  if (settings.Pair) {
    text += " pair";
  }
  if (!settings.TargetFolder.empty()) {
    text += " into=" + settings.TargetFolder;
  }
  // Each flag's word is added only when it is set.
  text += settings.Moves.MakeFolders ? " mkdir" : "";
  text += settings.Moves.Copy ? " copy" : "";
  // Flags and their words in a fixed order, so the summary ignores the order they had on the
  // command line.
  for (const auto& [set, word] : {
           std::pair{options.DryRun, " dry-run"},
           {options.Taken, " taken"},
           {options.Recursive, " recursive"},
           {options.NulSeparated, " null"},
           {options.NoJournal, " no-journal"},
           {options.IntoPictures, " into-pictures"},
           {options.Notify, " notify"},
       }) {
    text += set ? word : "";
  }
  // Progress has a default besides its two explicit choices; only a departure from the default is
  // named.
  if (options.Progress != kDefaults.Progress) {
    text += options.Progress == ProgressChoice::Always ? " progress" : " no-progress";
  }
  if (!options.Journal.empty()) {
    text += " journal=" + options.Journal;
  }
  // Format always shows its time, even an empty one ("--at=" gives "format at=").
  if (options.Mode == CommandMode::Format) {
    text += " at=" + options.At;
  }
  // Files come before lists, each group in the order it was given.
  for (const std::string& file : options.Files) {
    text += " file=" + file;
  }
  for (const std::string& list : options.ListFiles) {
    text += " list=" + list;
  }
  return text;
}

// The summary of what the command line came to, or "refused: " and the problem.
std::string Parsed(const std::vector<std::string>& args, CommandBuild build = CommandBuild::Posix) {
  // The result holds either a UsageError or CommandOptions; get_if picks out the error.
  const auto parsed = ParseCommandLine(args, build);
  if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
    return "refused: " + error->Problem;
  }
  return Summary(std::get<CommandOptions>(parsed));
}

struct ParseCase {
  std::vector<std::string> Args;
  std::string Want;
};

TEST(ParseCommandLine, TakesEachOptionAsWritten) {
  // The cases show a value option taking the next word even when it looks like an option
  // ("--pattern --dry-run"), the last of a repeated option winning (--pattern y; --on-collision
  // keep back to the default), and a shift written out in full ("+0:30" then "1:00:05" gives
  // "+01:00:05"), while a zero shift adds nothing. --taken brings in sources and the media list,
  // but an --extensions given before or after it is kept.
  const ParseCase cases[] = {
      {{"a.jpg"}, "rename file=a.jpg"},
      {{"--pattern=yyyy mm", "a.jpg"}, "rename pattern=yyyy mm file=a.jpg"},
      {{"--pattern", "--dry-run", "a.jpg"}, "rename pattern=--dry-run file=a.jpg"},
      {{"--pattern=", "a.jpg"}, "rename pattern= file=a.jpg"},
      {{"--pattern=a=b", "a.jpg"}, "rename pattern=a=b file=a.jpg"},
      {{"--pattern", "x", "--pattern", "y", "a.jpg"}, "rename pattern=y file=a.jpg"},
      {{"--created", "--created", "a.jpg"}, "rename created file=a.jpg"},
      {{"--modified", "a.jpg"}, "rename file=a.jpg"},
      {{"--extensions", "jpg,,JPG", "a"}, "rename extensions=jpg,,JPG file=a"},
      {{"--extensions=", "a"}, "rename extensions= file=a"},
      // The media word, alone or beside other items; its members are found in any case.
      {{"--extensions", "media", "a"}, "rename extensions=+media file=a"},
      {{"--extensions=media,txt,media", "a"}, "rename extensions=txt+media file=a"},
      {{"--extensions=MEDIA", "a"}, "rename extensions=MEDIA file=a"},
      // With --taken the list is media unless it is given, before or after.
      {{"--taken", "a"}, "rename sources=metadata,takeout,name extensions=+media taken file=a"},
      {{"--taken", "--extensions", "jpg", "a"},
       "rename sources=metadata,takeout,name extensions=jpg taken file=a"},
      {{"--extensions", "bmp,jpg,png", "--taken", "a"},
       "rename sources=metadata,takeout,name taken file=a"},
      {{"--into-pictures", "--mkdir", "a"}, "rename mkdir into-pictures file=a"},
      {{"--notify", "a"}, "rename notify file=a"},
      {{"--on-collision", "suffix", "a"}, "rename suffix file=a"},
      {{"--on-collision=suffix", "--on-collision", "keep", "a"}, "rename file=a"},
      {{"--sidecars", "xmp,,XMP", "a"}, "rename sidecars=xmp,,XMP file=a"},
      {{"--sidecars=", "a"}, "rename sidecars= file=a"},
      {{"--sidecars=xmp,XMP,aae,AAE,thm,THM,lrv,LRV,pp3,dop", "a"}, "rename file=a"},
      {{"-p", "--pair", "a"}, "rename pair file=a"},
      {{"--into", "lib", "--mkdir", "--copy", "a"}, "rename into=lib mkdir copy file=a"},
      {{"--into=/x/", "a"}, "rename into=/x/ file=a"},
      {{"--dry-run", "--taken", "-r", "a"},
       "rename sources=metadata,takeout,name extensions=+media dry-run taken recursive file=a"},
      {{"--date-from", "name,modified", "a"},
       "rename sources=name,modified extensions=+media file=a"},
      {{"--date-from=takeout", "--date-from", "created,metadata", "a"},
       "rename sources=created,metadata extensions=+media file=a"},
      {{"--date-from", "modified,created", "a"}, "rename sources=modified,created file=a"},
      {{"--shift", "-1 02:00", "a"}, "rename shift=-1 02:00:00 file=a"},
      {{"--shift=+0:30", "--shift", "1:00:05", "a"}, "rename shift=+01:00:05 file=a"},
      {{"--shift", "0:00", "a"}, "rename file=a"},
      {{"--taken", "--shift", "-7:00", "--pattern", "p", "a"},
       "rename pattern=p sources=metadata,takeout,name shift=-07:00:00 extensions=+media taken "
       "file=a"},
      {{"--recursive", "a"}, "rename recursive file=a"},
      {{"--journal", "j", "a"}, "rename journal=j file=a"},
      {{"--no-journal", "a"}, "rename no-journal file=a"},
      {{"--files-from", "l1", "--files-from=-", "--null"}, "rename null list=l1 list=-"},
      {{"b", "--dry-run", "a"}, "rename dry-run file=b file=a"},
      // A lone "-" and everything after "--" are FILEs.
      {{"-", "--", "--dry-run", "-r", "--"}, "rename file=- file=--dry-run file=-r file=--"},
      {{"--undo"}, "undo"},
      {{"--dry-run", "--journal=j", "--undo"}, "undo dry-run journal=j"},
      {{"--notify", "--undo"}, "undo notify"},
      {{"--progress", "a"}, "rename progress file=a"},
      {{"--no-progress", "--no-progress", "a"}, "rename no-progress file=a"},
      {{"--progress", "--dry-run", "--undo"}, "undo dry-run progress"},
      {{"--undo", "--no-progress"}, "undo no-progress"},
      {{"--at", "2024-01-05 09:03:07"}, "format at=2024-01-05 09:03:07"},
      {{"--pattern", "ss", "--at=x", "--at", "y"}, "format pattern=ss at=y"},
      {{"--at="}, "format at="},
      // --help and --version end the command line where they stand.
      {{"-h"}, "help"},
      {{"--created", "--modified", "--help", "--bogus"}, "help"},
      {{"--at", "x", "a.jpg", "-h"}, "help"},
      {{"--version", "--null"}, "version"},
  };
  // Each case runs on the default Posix build; the arguments are printed with any failure.
  for (const ParseCase& c : cases) {
    EXPECT_EQ(Parsed(c.Args), c.Want) << ::testing::PrintToString(c.Args);
  }
}

TEST(ParseCommandLine, RefusesWithTheRuleThatIsBroken) {
  // The cases show that a refusal names the rule that was broken, with paired options in the order
  // they were given ("--journal and --no-journal" or the reverse). --at and --undo name the first
  // option they exclude, or give the shorter text when a file is what broke the rule. A bundle
  // such as "-rh" is unknown as a whole, and "--=x" is reported as the option "--".
  const ParseCase cases[] = {
      {{}, "no files given"},
      {{"--dry-run"}, "no files given"},
      {{"--bogus", "a"}, "unknown option '--bogus'"},
      {{"--bogus=1", "a"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-rh"}, "unknown option '-rh'"},
      {{"--=x"}, "unknown option '--'"},
      {{"--dry-run=yes", "a"}, "option '--dry-run' takes no value"},
      {{"--dry-run=", "a"}, "option '--dry-run' takes no value"},
      {{"-r=1", "a"}, "option '-r' takes no value"},
      {{"-h=1"}, "option '-h' takes no value"},
      {{"--pattern"}, "option '--pattern' needs a value"},
      {{"a", "--at"}, "option '--at' needs a value"},
      {{"--on-collision", "number", "a"}, "--on-collision wants 'keep' or 'suffix', not 'number'"},
      {{"--journal", "", "a"}, "--journal needs a file name"},
      {{"--created", "--modified", "a"}, "--created and --modified exclude each other"},
      {{"--modified", "--taken", "a"}, "--modified and --taken exclude each other"},
      {{"--taken", "--created", "a"}, "--taken and --created exclude each other"},
      {{"--date-from", "name", "--taken", "a"}, "--date-from and --taken exclude each other"},
      {{"--created", "--date-from", "name", "a"}, "--created and --date-from exclude each other"},
      {{"--date-from", "name,exif", "a"},
       "--date-from wants metadata, takeout, name, modified or created, not 'exif'"},
      {{"--date-from", "name,", "a"},
       "--date-from wants metadata, takeout, name, modified or created, not ''"},
      {{"--date-from", "modified,name,modified", "a"}, "--date-from names modified twice"},
      {{"--shift", "1:00:00:00", "a"}, "--shift wants [+|-][D ]hh:mm[:ss], not '1:00:00:00'"},
      {{"--shift="}, "--shift wants [+|-][D ]hh:mm[:ss], not ''"},
      {{"--at", "x", "--shift", "1:00"},
       "--at excludes --shift: it takes no files and no option but --pattern"},
      {{"--journal=j", "--no-journal", "a"}, "--journal and --no-journal exclude each other"},
      {{"--no-journal", "--journal=j", "a"}, "--no-journal and --journal exclude each other"},
      {{"--at", "x", "--dry-run"},
       "--at excludes --dry-run: it takes no files and no option but --pattern"},
      {{"-r", "--at", "x"},
       "--at excludes --recursive: it takes no files and no option but --pattern"},
      {{"--at", "x", "--files-from", "l"},
       "--at excludes --files-from: it takes no files and no option but --pattern"},
      {{"--at", "x", "a.jpg"}, "--at takes no files and no option but --pattern"},
      {{"--at", "x", "--undo"},
       "--at excludes --undo: it takes no files and no option but --pattern"},
      {{"--undo", "--pattern", "p"},
       "--undo excludes --pattern: it takes no files and no option but --dry-run, --journal, "
       "--notify, --progress and --no-progress"},
      {{"--no-journal", "--undo"},
       "--undo excludes --no-journal: it takes no files and no option but --dry-run, --journal, "
       "--notify, --progress and --no-progress"},
      {{"--undo", "a.jpg"},
       "--undo takes no files and no option but --dry-run, --journal, --notify, --progress and "
       "--no-progress"},
      {{"--null", "a"}, "--null needs --files-from"},
      {{"-p", "--undo"},
       "--undo excludes --pair: it takes no files and no option but --dry-run, --journal, "
       "--notify, --progress and --no-progress"},
      {{"--at", "x", "--sidecars="},
       "--at excludes --sidecars: it takes no files and no option but --pattern"},
      {{"--progress", "--no-progress", "a"}, "--progress and --no-progress exclude each other"},
      {{"--no-progress", "--progress", "a"}, "--no-progress and --progress exclude each other"},
      {{"--at", "x", "--no-progress"},
       "--at excludes --no-progress: it takes no files and no option but --pattern"},
      {{"--into=", "a"}, "--into needs a folder"},
      {{"--into", "d", "--into-pictures", "a"}, "--into and --into-pictures exclude each other"},
      {{"--copy", "--undo"},
       "--undo excludes --copy: it takes no files and no option but --dry-run, --journal, "
       "--notify, --progress and --no-progress"},
  };
  // Every case must be refused with exactly this problem.
  for (const ParseCase& c : cases) {
    EXPECT_EQ(Parsed(c.Args), "refused: " + c.Want) << ::testing::PrintToString(c.Args);
  }
}

TEST(ParseCommandLine, TheWindowsBuildRefusesWhatItLacks) {
  // "--undo a" and "--taken --created a" show that what the build lacks is reported before the
  // rule the arguments break.
  const ParseCase refused[] = {
      {{"--taken", "a"}, "--taken is not available in this build (it has no exiv2 or libavformat)"},
      {{"-r", "a"}, "--recursive is not available in this build (it walks no folders yet)"},
      {{"--dry-run", "--journal", "j", "a"},
       "--journal is not available in this build (it keeps no journal)"},
      {{"--undo"}, "--undo is not available in this build (it keeps no journal)"},
      // What the build lacks is named before any rule of the options it lacks.
      {{"--undo", "a"}, "--undo is not available in this build (it keeps no journal)"},
      {{"--taken", "--created", "a"},
       "--taken is not available in this build (it has no exiv2 or libavformat)"},
      {{"--into", "d", "a"},
       "--into is not available in this build (it moves files in their own folders only)"},
      {{"--mkdir", "a"}, "--mkdir is not available in this build (it makes no folders)"},
      {{"--copy", "a"}, "--copy is not available in this build (it makes no copies)"},
      {{"--into-pictures", "a"},
       "--into-pictures is not available in this build (it moves files in their own folders "
       "only)"},
      {{"--notify", "a"},
       "--notify is not available in this build (it shows no desktop notifications)"},
  };
  for (const ParseCase& c : refused) {
    EXPECT_EQ(Parsed(c.Args, CommandBuild::Windows), "refused: " + c.Want)
        << ::testing::PrintToString(c.Args);
    // The same arguments on Posix may be refused for some other reason, but never for a missing
    // feature.
    EXPECT_EQ(Parsed(c.Args, CommandBuild::Posix).find("not available"), std::string::npos);
  }
  // These come to the same summary or the same refusal on both builds: --help ends the line before
  // --taken is judged, "--" makes --taken a FILE, and sources such as metadata are refused later
  // by the command, not here.
  const std::vector<std::string> same[] = {
      {"--no-journal", "--on-collision", "suffix", "a"},
      {"--pair", "--sidecars", "xmp", "a"},
      // The Windows command keeps its own default list, and takes the media word as Linux does.
      {"a"},
      {"--extensions", "media,bmp", "a"},
      {"--taken", "--help"},
      {"--", "--taken", "-r"},
      {"--created", "--modified", "a"},
      {"--pattern", "ss", "--at", "2024-01-05 09:03:07"},
      // The sources of the core are the Windows command's too; the command refuses, at its
      // start, a source whose reader the build lacks.
      {"--date-from", "name,modified,created", "--shift", "-1:00", "a"},
      {"--date-from", "metadata", "a"},
  };
  for (const std::vector<std::string>& args : same) {
    // Compared with the Posix result, so the expected strings are not repeated here.
    EXPECT_EQ(Parsed(args, CommandBuild::Windows), Parsed(args)) << ::testing::PrintToString(args);
  }
}

// Each row of the table, whatever it is: its names reach it, and --help lists them.
TEST(OptionTable, EveryRowIsParsedAndListedInTheHelp) {
  const std::string help = HelpText();
  // Both the long name and any short one must reach the row.
  for (const OptionRow& row : OptionTable()) {
    std::vector<std::string> names = {std::string(row.Name)};
    // A Short of 0 means the row has no short name.
    if (row.Short != 0) {
      names.push_back(std::string{'-', row.Short});
    }
    for (const std::string& name : names) {
      std::vector<std::string> args = {name};
      if (!row.Value.empty()) {
        // --on-collision accepts only keep or suffix, so that word works for every row that takes
        // a value.
        args.emplace_back("suffix");  // a value --on-collision takes too
      }
      const std::string parsed = Parsed(args);
      // Only these three failures are checked, since other refusals such as "no files given" are
      // expected without a FILE.
      EXPECT_EQ(parsed.find("unknown option"), std::string::npos) << name << ": " << parsed;
      EXPECT_EQ(parsed.find("needs a value"), std::string::npos) << name << ": " << parsed;
      EXPECT_EQ(parsed.find("takes no value"), std::string::npos) << name << ": " << parsed;
      // With "=suffix" attached, a row without a value must be refused with "takes no value", and
      // a row with a value must not be.
      const std::string withEquals = Parsed({name + "=suffix"});
      EXPECT_EQ(withEquals.find("takes no value") != std::string::npos, row.Value.empty())
          << name << ": " << withEquals;
    }
    // The expected start of the row's help line, e.g. "\n  -r, --recursive "; the trailing space
    // stops "--into" from matching the line of "--into-pictures".
    std::string line = "\n  ";
    if (row.Short != 0) {
      line += std::string{'-', row.Short} + ", ";
    }
    line += std::string(row.Name) + (row.Value.empty() ? "" : " " + std::string(row.Value)) + " ";
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}

// The option lines of --help: each row's names, its text wrapped word for word in one column,
// in the 97 columns the whole help fits in.
TEST(OptionTable, TheHelpWrapsEachRowsTextInOneColumn) {
  const std::string help = HelpText();
  std::vector<std::string> lines;
  // Splits the help at each line break, one string for each line.
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    lines.push_back(help.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& line : lines) {
    // Every line of the help, option rows and fixed paragraphs alike, must fit in 97 columns.
    EXPECT_LE(line.size(), 97u) << line;
  }

  // The text column is the distance from "  --created" to the start of its text: if one is at
  // offset 500 and the other at 530, the column is 30. --created must be the table's first row,
  // since the walk below starts at its line.
  const std::size_t column = help.find("name after the creation") - help.find("  --created");
  std::size_t at = 0;
  // 11 is the length of "  --created"; this finds the first row's line.
  while (at < lines.size() && lines[at].compare(0, 11, "  --created") != 0) {
    ++at;
  }
  // Rows are taken in table order, each as a first line followed by its continuation lines.
  for (const OptionRow& row : OptionTable()) {
    ASSERT_LT(at, lines.size()) << row.Name;
    const std::string& first = lines[at];
    ASSERT_GT(first.size(), column) << first;
    // The text starts exactly at the column: a space just before it and a character in it.
    EXPECT_NE(first[column], ' ') << first;
    EXPECT_EQ(first[column - 1], ' ') << first;
    std::string text = first.substr(column);
    // A continuation line starts with a full column of spaces; the first line that does not starts
    // the next row.
    for (++at; at < lines.size() && lines[at].compare(0, column, std::string(column, ' ')) == 0;
         ++at) {
      // A continuation line's text also starts at the column, with no extra indent.
      EXPECT_NE(lines[at][column], ' ') << lines[at];
      // Joined with single spaces, the lines must give back the row's text exactly, so the
      // wrapping breaks only at single spaces and drops no word.
      text += ' ' + lines[at].substr(column);
    }
    EXPECT_EQ(text, row.Help) << row.Name;
  }
  ASSERT_LT(at, lines.size());
  // After the last row, the next line must be blank.
  EXPECT_EQ(lines[at], "");  // the fixed paragraphs go on after one blank line
}

// --help names the media word and, as whole words, every extension it stands for (the wrap test
// above holds the row's text to the help).
TEST(OptionTable, TheHelpNamesEveryExtensionOfTheMediaWord) {
  // The row named --extensions; if the name appeared twice, the last match would be kept.
  const OptionRow* extensions = nullptr;
  for (const OptionRow& row : OptionTable()) {
    if (row.Name == "--extensions") {
      extensions = &row;
    }
  }
  ASSERT_NE(extensions, nullptr);
  // Padded with spaces so that a word at the very start or end of the text still matches as a
  // whole word.
  const std::string help = " " + std::string(extensions->Help) + " ";
  EXPECT_NE(help.find(" media "), std::string::npos) << help;
  // Each member must appear after a space and be followed by a comma or a space, so it cannot
  // match as part of a longer word.
  for (const std::string_view member : MediaExtensions()) {
    const std::string word = std::string(member);
    EXPECT_TRUE(help.find(" " + word + ",") != std::string::npos ||
                help.find(" " + word + " ") != std::string::npos)
        << word;
  }
}

}  // namespace
}  // namespace velmora::cli
