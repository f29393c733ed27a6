#include "cli/parse_command_line.h"

#include <optional>
#include <string_view>

namespace velmora::cli {

namespace {

std::vector<std::string> SplitAtCommas(std::string_view list) {
  // Every item counts as written, an empty one too (it matches a name that ends in a dot).
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    items.emplace_back(list.substr(start, comma - start));
    if (comma == std::string_view::npos) {
      return items;
    }
    start = comma + 1;
  }
}

enum class OptionKind { Flag, Valued };

struct OptionSpec {
  std::string_view Name;
  OptionKind Kind;
};

constexpr OptionSpec kOptions[] = {
    {"--created", OptionKind::Flag},        {"--modified", OptionKind::Flag},
    {"--dry-run", OptionKind::Flag},        {"--null", OptionKind::Flag},
    {"--help", OptionKind::Flag},           {"--version", OptionKind::Flag},
    {"--taken", OptionKind::Flag},          {"--recursive", OptionKind::Flag},
    {"--pattern", OptionKind::Valued},      {"--extensions", OptionKind::Valued},
    {"--files-from", OptionKind::Valued},   {"--at", OptionKind::Valued},
    {"--on-collision", OptionKind::Valued}, {"--journal", OptionKind::Valued},
    {"--no-journal", OptionKind::Flag},     {"--undo", OptionKind::Flag},
};

std::optional<OptionKind> KindOf(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.Name == name) {
      return spec.Kind;
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<CommandOptions, UsageError> ParseCommandLine(const std::vector<std::string>& args) {
  CommandOptions options;
  bool optionsEnded = false;
  bool created = false;
  bool modified = false;
  bool extensionsGiven = false;
  bool atGiven = false;
  bool undo = false;
  bool collisionGiven = false;
  bool patternGiven = false;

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
    if (arg == "-h") {
      options.Mode = CommandMode::Help;
      return options;
    }
    if (arg == "-r") {
      options.Recursive = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const std::optional<OptionKind> kind = KindOf(name);
    if (!kind) {
      return UsageError{"unknown option '" + name + "'"};
    }
    std::string value;
    if (*kind == OptionKind::Flag) {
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

    if (name == "--help") {
      options.Mode = CommandMode::Help;
      return options;
    }
    if (name == "--version") {
      options.Mode = CommandMode::Version;
      return options;
    }
    if (name == "--created") {
      created = true;
      options.Settings.Stamp = StampChoice::Creation;
    } else if (name == "--modified") {
      modified = true;
      options.Settings.Stamp = StampChoice::LastWrite;
    } else if (name == "--taken") {
      options.Taken = true;
    } else if (name == "--recursive") {
      options.Recursive = true;
    } else if (name == "--dry-run") {
      options.DryRun = true;
    } else if (name == "--null") {
      options.NulSeparated = true;
    } else if (name == "--pattern") {
      patternGiven = true;
      options.Settings.Pattern = value;
    } else if (name == "--extensions") {
      extensionsGiven = true;
      options.Settings.Extensions = SplitAtCommas(value);
    } else if (name == "--files-from") {
      options.ListFiles.push_back(value);
    } else if (name == "--at") {
      atGiven = true;
      options.At = value;
    } else if (name == "--on-collision") {
      collisionGiven = true;
      if (value != "keep" && value != "suffix") {
        return UsageError{"--on-collision wants 'keep' or 'suffix', not '" + value + "'"};
      }
      options.Settings.OnCollision =
          value == "suffix" ? CollisionChoice::Suffix : CollisionChoice::Keep;
    } else if (name == "--journal") {
      if (value.empty()) {
        return UsageError{"--journal needs a file name"};
      }
      options.Journal = value;
    } else if (name == "--no-journal") {
      options.NoJournal = true;
    } else if (name == "--undo") {
      undo = true;
    }
  }

  if (created && modified) {
    return UsageError{"--created and --modified exclude each other"};
  }
  if (options.Taken && (created || modified)) {
    return UsageError{"--taken excludes --created and --modified"};
  }
  if (atGiven) {
    if (created || modified || extensionsGiven || options.DryRun || options.NulSeparated ||
        options.Taken || options.Recursive || undo || collisionGiven || options.NoJournal ||
        !options.Journal.empty() || !options.Files.empty() || !options.ListFiles.empty()) {
      return UsageError{"--at takes no files and no option but --pattern"};
    }
    options.Mode = CommandMode::Format;
    return options;
  }
  if (options.NoJournal && !options.Journal.empty()) {
    return UsageError{"--journal and --no-journal exclude each other"};
  }
  if (undo) {
    if (created || modified || extensionsGiven || collisionGiven || options.NoJournal ||
        options.NulSeparated || patternGiven || options.Taken || options.Recursive ||
        !options.Files.empty() || !options.ListFiles.empty()) {
      return UsageError{"--undo takes no files and no option but --dry-run and --journal"};
    }
    options.Mode = CommandMode::Undo;
    return options;
  }
  if (options.NulSeparated && options.ListFiles.empty()) {
    return UsageError{"--null needs --files-from"};
  }
  if (options.Files.empty() && options.ListFiles.empty()) {
    return UsageError{"no files given"};
  }
  return options;
}

std::string HelpText() {
  return R"(Usage: velmora-rename [OPTION]... [--] FILE...
       velmora-rename [--dry-run] [--journal FILE] --undo
       velmora-rename [--pattern TEXT] --at "YYYY-MM-DD hh:mm:ss[.zzz]"

Renames every FILE whose extension is in the list, in its own folder, after one of its time
stamps written through a date-time pattern, followed by its own extension. A file is never
renamed over an existing one. Paths are taken byte for byte, in the order given.

  --created            name after the creation (birth) stamp
  --modified           name after the last-write stamp (the default)
  --taken              name after the date the photo was taken, from its metadata (Exif
                       DateTimeOriginal with SubSecTimeOriginal, else XMP exif:DateTimeOriginal,
                       in every format exiv2 reads, HEIF and AVIF included): the camera's clock
                       as written, no time zone applied (an offset tag is not used); a file
                       without a usable date keeps its name
  --pattern TEXT       the date-time pattern (default "yyyymmddhhnnss"; empty means "c")
  --extensions LIST    the extensions to rename, comma-separated, without the dot, case for
                       case (default "bmp,jpg,png")
  --dry-run            show what would be renamed and change nothing
  --on-collision WHAT  a file whose new name is taken: "keep" keeps its own name (the default;
                       the first file wins), "suffix" gives it the first free name of NAME-1.EXT,
                       NAME-2.EXT, ... (an existing one is passed over, never replaced)
  --journal FILE       keep the journal in FILE instead (for a run and for --undo)
  --no-journal         record nothing of this run
  --undo               move the files of the journal's last run that is not undone back to
                       their old names, newest first; the undo itself cannot be undone, and a
                       second --undo takes the run before
  --files-from FILE    also take the paths listed in FILE, one a line ("-" for standard input),
                       after the FILE arguments
  --null               the lists of --files-from end each path with a NUL byte, not a newline
  -r, --recursive      a folder given (as FILE or in a list) joins with every file below it,
                       depth first, the entries of each folder in byte order of their names;
                       symbolic links to folders are not followed (without -r no folder is
                       entered)
  --at TEXT            print what the pattern makes of the local date-time TEXT, and exit
  -h, --help           show this help and exit
      --version        show the version and exit

Each renamed file is shown as "OLD -> NEW" on standard output, each matching file that keeps
its name on standard error with the reason, and a last line counts the files renamed, kept and
passed over (their extension is not in the list).

A folder that cannot be read is named on standard error, and the rest goes on.

Each move is in the journal before it is made, $XDG_STATE_HOME/velmora/journal by default
(~/.local/state/velmora/journal), so --undo brings back the files of a run that was killed
half way too; --dry-run records nothing. An undo shows each file it moves back as "NEW -> OLD";
a file whose old name is taken since, or that is no longer at its new name, stays where it is,
with the reason on standard error. The Windows build keeps no journal and has no --undo.

Examples:
  velmora-rename --taken -r --extensions jpg,JPG,heic,cr2 ~/Pictures/import
  velmora-rename --dry-run --taken --extensions JPG --pattern "yyyy-mm-dd hh.nn.ss.zzz" A.JPG
  velmora-rename --on-collision suffix ~/Pictures/burst/*.jpg
  velmora-rename --undo

Exit status: 0 when every file was handled (files that keep their name are no error), 1 when
an error ended the batch (files before it stay renamed) or --undo found nothing to undo, 2 for
a usage error.
)";
}

}  // namespace velmora::cli
