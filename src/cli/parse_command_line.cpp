#include "cli/parse_command_line.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "cli/option_table.h"

namespace velmora::cli {

namespace {

// The row an option's name ("--pattern", "-r") stands for; null for none.
const OptionRow* FindOption(std::string_view name) {
  const bool isShort = name.size() == 2 && name[1] != '-';
  for (const OptionRow& row : OptionTable()) {
    if (isShort ? row.Short != 0 && row.Short == name[1] : row.Name == name) {
      return &row;
    }
  }
  return nullptr;
}

bool IsGiven(const std::vector<const OptionRow*>& given, std::string_view name) {
  return std::any_of(given.begin(), given.end(),
                     [name](const OptionRow* row) { return row->Name == name; });
}

// A list of names as a sentence writes it: "--a", "--a and --b", "--a, --b and --c".
std::string Listed(std::string_view list) {
  std::vector<std::string_view> names;
  ForEachWord(list, [&names](std::string_view name) {
    names.push_back(name);
    return true;
  });
  std::string text;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (index > 0) {
      text += index + 1 == names.size() ? " and " : ", ";
    }
    text += names[index];
  }
  return text;
}

// What a mode (--at, --undo) may be given with.
std::string ModeRule(const OptionRow& mode) {
  std::string rule = "takes no files and no option";
  if (!mode.OnlyWith.empty()) {
    rule += " but " + Listed(mode.OnlyWith);
  }
  return rule;
}

// Whether row lets other stand beside it: a mode only the options it names, any other row all.
bool Admits(const OptionRow& row, const OptionRow& other) {
  return row.Mode == CommandMode::Rename || ListsName(row.OnlyWith, other.Name);
}

// The first rule of the rows that the options given break, as the usage message says it; empty
// when they break none. given holds each option once, in the order of its first use. A missing
// option of the build comes first: no other rule matters in a build without it.
std::string Refusal(const std::vector<const OptionRow*>& given, bool filesGiven,
                    CommandBuild build) {
  for (const OptionRow* row : given) {
    if (build == CommandBuild::Windows && !row->NotOnWindows.empty()) {
      return std::string(row->Name) + " is not available in this build (" +
             std::string(row->NotOnWindows) + ")";
    }
  }
  for (std::size_t first = 0; first < given.size(); ++first) {
    for (std::size_t second = first + 1; second < given.size(); ++second) {
      const OptionRow& a = *given[first];
      const OptionRow& b = *given[second];
      if (!Admits(a, b) || !Admits(b, a)) {
        const OptionRow& mode = Admits(a, b) ? b : a;
        const OptionRow& other = &mode == &a ? b : a;
        return std::string(mode.Name) + " excludes " + std::string(other.Name) + ": it " +
               ModeRule(mode);
      }
      if (ListsName(a.Excludes, b.Name) || ListsName(b.Excludes, a.Name)) {
        return std::string(a.Name) + " and " + std::string(b.Name) + " exclude each other";
      }
    }
  }
  for (const OptionRow* row : given) {
    if (row->Mode != CommandMode::Rename && filesGiven) {
      return std::string(row->Name) + " " + ModeRule(*row);
    }
    std::string missing;
    ForEachWord(row->Needs, [&given, &missing](std::string_view name) {
      if (!IsGiven(given, name)) {
        missing = name;
      }
      return missing.empty();
    });
    if (!missing.empty()) {
      return std::string(row->Name) + " needs " + missing;
    }
  }
  return {};
}

// The names of an option line of --help: "--pattern TEXT", "-r, --recursive".
std::string NamesInHelp(const OptionRow& row) {
  std::string names;
  if (row.Short != 0) {
    names = std::string{'-', row.Short} + ", ";
  }
  names += row.Name;
  if (!row.Value.empty()) {
    names += ' ';
    names += row.Value;
  }
  return names;
}

// The option lines keep the width they had when they were wrapped by hand, a little wider than
// the paragraphs around them, so that --help reads as it did.
constexpr std::size_t kHelpWidth = 97;

// One line or more per row: its names, and its text in a column of its own beside them.
std::string OptionLines() {
  std::size_t widest = 0;
  for (const OptionRow& row : OptionTable()) {
    widest = std::max(widest, NamesInHelp(row).size());
  }
  const std::size_t column = 2 + widest + 2;
  std::string lines;
  for (const OptionRow& row : OptionTable()) {
    std::string line = "  " + NamesInHelp(row);
    line.resize(column, ' ');
    bool lineStarted = false;
    ForEachWord(row.Help, [&](std::string_view word) {
      if (lineStarted && line.size() + 1 + word.size() > kHelpWidth) {
        lines += line + '\n';
        line.assign(column, ' ');
        lineStarted = false;
      }
      if (lineStarted) {
        line += ' ';
      }
      line += word;
      lineStarted = true;
      return true;
    });
    lines += line + '\n';
  }
  return lines;
}

constexpr std::string_view kHelpBefore = R"(Usage: velmora-rename [OPTION]... [--] FILE...
       velmora-rename [--dry-run] [--journal FILE] --undo
       velmora-rename [--pattern TEXT] --at "YYYY-MM-DD hh:mm:ss[.zzz]"

Renames every FILE whose extension is in the list, in its own folder (or below --into), after
one of its time stamps (or the date it was taken) written through a date-time pattern, followed
by its own extension. Its sidecars (an editor's XMP, a phone's AAE) follow it. A file is never
renamed over an existing one, and a file moved to another file system is removed only once its
copy is whole and on the disk. Paths are taken byte for byte, in the order given.

)";

constexpr std::string_view kHelpAfter = R"(
Each renamed (or copied) file is shown as "OLD -> NEW" on standard output, sidecars and pairs
too, each matching file that keeps its name on standard error with the reason (a duplicate, a
file whose new name holds the same bytes, is one), and a last line counts the files renamed
(copied), kept and passed over (their extension is not in the list).

A pattern writes a folder of the new name as "/", quoted: a bare / is the regional date
separator. --mkdir makes the folders a new name leads into.

A folder that cannot be read is named on standard error, and the rest goes on.

Each move is in the journal before it is made, $XDG_STATE_HOME/velmora/journal by default
(~/.local/state/velmora/journal), so --undo brings back the files of a run that was killed
half way too; --dry-run records nothing. An undo shows each file it moves back as "NEW -> OLD"
and each copy it removes; a file whose old name is taken since stays where it is, with the
reason on standard error, and the next --undo tries it again before the run before it. The
Windows build keeps no journal and has no --undo, --into, --into-pictures, --mkdir, --copy or
--notify.

The file managers' menu entries (Dolphin, Nemo) run the command with --notify, which shows the
outcome in a desktop notification.

Examples:
  # a phone's import, every photo and video: Live Photos (HEIC and MOV) take one name
  velmora-rename --taken -r --pair ~/Pictures/phone
  # a card sorted into a library on another disk, by year and month, the card kept as it is
  velmora-rename --taken -r --pair --copy --mkdir --on-collision suffix \
      --extensions JPG,NEF,MP4 --into ~/Pictures/library \
      --pattern 'yyyy"/"mm"/"yyyymmdd_hhnnss' /media/card/DCIM
  velmora-rename --dry-run --taken --extensions JPG --pattern "yyyy-mm-dd hh.nn.ss.zzz" A.JPG
  # a Google Takeout export, its JSONs following their photos, a camera an hour behind
  velmora-rename --taken -r --shift +1:00 --extensions jpg,JPG,heic,HEIC,mp4,MP4 ~/Takeout
  velmora-rename --on-collision suffix ~/Pictures/burst/*.jpg
  velmora-rename --undo

Exit status: 0 when every file was handled (files that keep their name are no error), 1 when
an error ended the batch (a full disk, a journal that cannot record; files before it stay
renamed) or --undo found nothing to undo or could not go on, 2 for a usage error (a FILE that
names nothing among them; nothing is renamed).
)";

}  // namespace

std::variant<CommandOptions, UsageError> ParseCommandLine(const std::vector<std::string>& args,
                                                          CommandBuild build) {
  CommandOptions options;
  std::vector<const OptionRow*> given;
  bool optionsEnded = false;

  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string& arg = args[index];
    // A lone "-" and anything after "--" are file names, whatever bytes they hold.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.Files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRow* row = FindOption(name);
    if (row == nullptr) {
      return UsageError{"unknown option '" + name + "'"};
    }
    std::string value;
    if (row->Value.empty()) {
      if (equals != std::string::npos) {
        return UsageError{"option '" + name + "' takes no value"};
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (index + 1 < args.size()) {
      value = args[++index];
    } else {
      return UsageError{"option '" + name + "' needs a value"};
    }

    if (row->Mode == CommandMode::Help || row->Mode == CommandMode::Version) {
      options.Mode = row->Mode;
      return options;
    }
    if (row->Store != nullptr) {
      std::string problem = row->Store(options, value);
      if (!problem.empty()) {
        return UsageError{std::move(problem)};
      }
    }
    if (std::find(given.begin(), given.end(), row) == given.end()) {
      given.push_back(row);
    }
  }

  std::string problem = Refusal(given, !options.Files.empty(), build);
  if (!problem.empty()) {
    return UsageError{std::move(problem)};
  }
  for (const OptionRow* row : given) {
    if (row->Mode != CommandMode::Rename) {
      options.Mode = row->Mode;
    }
  }
  if (options.Mode == CommandMode::Rename && options.Files.empty() && options.ListFiles.empty()) {
    return UsageError{"no files given"};
  }
  // Asking for the date a photo was taken (--taken, or --date-from with a source beside the
  // stamps) names photos and videos, whatever the order of the options.
  const auto stampOnly = [](DateSource source) {
    return source == DateSource::LastWrite || source == DateSource::Creation;
  };
  const std::vector<DateSource>& sources = options.Settings.DateSources;
  if (!options.ExtensionsGiven && !std::all_of(sources.begin(), sources.end(), stampOnly)) {
    options.Settings.Extensions = ExtensionList::Media();
  }
  return options;
}

std::string HelpText() {
  return std::string(kHelpBefore) + OptionLines() + std::string(kHelpAfter);
}

}  // namespace velmora::cli
