/*
 * Holds every option the command knows as one constexpr table of rows. Each row carries its name,
 * help text, the options it excludes, needs or may only be given with, the mode it selects, and a
 * Store function. Store writes the option's value into CommandOptions and returns an empty string,
 * or the error text when it rejects the value. The SetFlag-style templates supply the Store of a
 * plain flag, one instantiation per bool or choice. The table's consistency is proved at compile
 * time by the static_assert over TableHolds, and OptionTable hands the rows out as a span.
 */
#include "cli/option_table.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/datetime/date_shift.h"
#include "core/taken/date_source.h"

namespace velmora::cli {

namespace {

// For example, "a,,b" gives "a", "", "b"; "jpg," gives "jpg", ""; and an empty list gives one
// empty item, never none.
std::vector<std::string> SplitAtCommas(std::string_view list) {
  // Every item counts as written, an empty one too (it matches a name that ends in a dot).
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    // On the last item comma is npos, so the count is huge and substr clamps it to the rest of the
    // list.
    items.emplace_back(list.substr(start, comma - start));
    if (comma == std::string_view::npos) {
      return items;
    }
    start = comma + 1;
  }
}

// The word of an --extensions list that stands for every extension the date readers know.
constexpr std::string_view kMediaWord = "media";

// For example, "jpg,media,png" gives the items jpg and png with media set. Every "media" is taken
// out, a repeated one too. Only the exact lowercase word counts, so "MEDIA" stays an ordinary
// extension.
ExtensionList ExtensionsOf(std::string_view list) {
  std::vector<std::string> items = SplitAtCommas(list);
  // std::remove moves the other items forward in their order and returns where the leftover tail
  // begins. The tail is not at the end exactly when some item was "media".
  const auto words = std::remove(items.begin(), items.end(), kMediaWord);
  const bool media = words != items.end();
  items.erase(words, items.end());
  return ExtensionList(std::move(items), media);
}

// The field is a template argument, so each flag gets its own function with the Store signature
// and no capture. The value is ignored and the empty string means the option was taken.
template <bool CommandOptions::*Field>
std::string SetFlag(CommandOptions& options, const std::string&) {
  options.*Field = true;
  return {};
}

// The same for a flag of the batch's own settings, and of how it moves a group.
template <bool BatchSettings::*Field>
std::string SetBatchFlag(CommandOptions& options, const std::string&) {
  options.Settings.*Field = true;
  return {};
}

template <bool GroupMoveRules::*Field>
std::string SetMoveFlag(CommandOptions& options, const std::string&) {
  // Group-move flags live two levels down, in the settings' Moves rules.
  options.Settings.Moves.*Field = true;
  return {};
}

// And for where a run shows its progress.
template <ProgressChoice Choice>
std::string SetProgress(CommandOptions& options, const std::string&) {
  // The choice is fixed per instantiation, so --progress and --no-progress each get their own
  // Store.
  options.Progress = Choice;
  return {};
}

// One reason text serves every row that gives kNoJournal as its NotOnWindows reason.
constexpr std::string_view kNoJournal = "it keeps no journal";

// Designated initializers name only the fields a row sets; every other field keeps its default, so
// a row without Store, Mode or Short has the default of each.
constexpr OptionRow kRows[] = {
    {
        .Name = "--created",
        .Help = "name after the creation (birth) stamp",
        .Excludes = "--modified --taken",
        .Store =
            [](CommandOptions& options, const std::string&) {
              options.Settings.Stamp = StampChoice::Creation;
              return std::string();
            },
    },
    {
        .Name = "--modified",
        .Help = "name after the last-write stamp (the default)",
        .Excludes = "--created --taken",
        .Store =
            [](CommandOptions& options, const std::string&) {
              options.Settings.Stamp = StampChoice::LastWrite;
              return std::string();
            },
    },
    {
        .Name = "--taken",
        .Help = "name after the moment the photo or video was taken (--date-from "
                "metadata,takeout,name): from its metadata, whatever the file's name: a photo's "
                "Exif DateTimeOriginal with SubSecTimeOriginal, else XMP exif:DateTimeOriginal "
                "(every format exiv2 reads, and through libheif the HEIF and AVIF files it finds "
                "none in), the camera's clock as written, no time zone applied (an offset tag is "
                "not used); a video's (MP4, MOV, "
                "3GP, M4V, Matroska, WebM, AVI) com.apple.quicktime.creationdate as the phone "
                "wrote it, else its container's UTC creation time in local time, else an AVI's "
                "camera date as written; where the metadata holds none, the photoTakenTime of "
                "its Google Takeout JSON in local time, else a date in its name "
                "(IMG_20190101_123456, PXL_20230101_123456789, Screenshot_20190101-123456, "
                "IMG-20190101-WA0001, ...) as written; a file without a usable date keeps its "
                "name, with the reason of each",
        .Excludes = "--created --modified",
        .NotOnWindows = "it has no exiv2 or libavformat",
        .Store =
            [](CommandOptions& options, const std::string&) {
              // --taken sets both the Taken flag and the date sources that --date-from would
              // otherwise choose.
              options.Taken = true;
              options.Settings.DateSources = kTakenSources;
              return std::string();
            },
    },
    {
        .Name = "--date-from",
        .Value = "LIST",
        .Help = "where each file's date comes from, comma-separated, tried in the order given "
                "until one gives it: metadata (as --taken reads it), takeout (the photoTakenTime "
                "of the file's Google Takeout JSON: NAME.EXT.json, "
                "NAME.EXT.supplemental-metadata.json, cut short or numbered as Takeout writes "
                "them; an edited copy takes its original's, a Motion Photo's video its "
                "picture's; a file's own follows it to its new name), name (a date in the file's "
                "name, as --taken reads it), and its stamps modified and created; a dry run "
                "shows which gave each date",
        .Excludes = "--taken --created --modified",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              // The words are checked in order. The first unknown word or the first repeat ends
              // the check with its text, so "metadata,name,metadata" is refused at its third word.
              std::vector<DateSource> sources;
              for (const std::string& word : SplitAtCommas(value)) {
                const std::optional<DateSource> source = DateSourceOfWord(word);
                if (!source) {
                  return "--date-from wants metadata, takeout, name, modified or created, not '" +
                         word + "'";
                }
                if (std::find(sources.begin(), sources.end(), *source) != sources.end()) {
                  return "--date-from names " + word + " twice";
                }
                sources.push_back(*source);
              }
              // The sources are stored only after every word has passed, so a refused list leaves
              // the earlier sources as they were.
              options.Settings.DateSources = std::move(sources);
              return std::string();
            },
    },
    {
        .Name = "--shift",
        .Value = "SPAN",
        .Help = "move every date by SPAN, [+|-][D ]hh:mm[:ss], before it is written through the "
                "pattern (a camera's clock set an hour wrong, or left on home time abroad): on "
                "the wall clock as the date reads, no time zone applied, through the ends of "
                "days, months and years; a file whose date it moves outside the years 1 to 9999 "
                "keeps its name",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              const std::optional<DateShift> shift = ParseDateShift(value);
              if (!shift) {
                // The error repeats the value as given, so a malformed span is shown back
                // unchanged.
                return "--shift wants [+|-][D ]hh:mm[:ss], not '" + value + "'";
              }
              options.Settings.Shift = *shift;
              return std::string();
            },
    },
    {
        .Name = "--pattern",
        .Value = "TEXT",
        .Help = "the date-time pattern (default \"yyyymmddhhnnss\"; empty means \"c\")",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              // The pattern is stored as given, an empty one too; the help text says what an empty
              // pattern means.
              options.Settings.Pattern = value;
              return std::string();
            },
    },
    {
        .Name = "--extensions",
        .Value = "LIST",
        .Help = "the extensions to rename, comma-separated, without the dot, case for case; the "
                "word media stands for every picture and video extension the date readers know, "
                "in any case: JPG, JPEG, HEIC, HEIF, AVIF, PNG, TIF, TIFF, WEBP, DNG, CR2, CR3, "
                "NEF, NRW, ARW, RAF, ORF, RW2, PEF, SRW, MOV, MP4, M4V, 3GP, MKV, WEBM, AVI, MTS, "
                "M2TS (default \"media\" with --taken, else \"bmp,jpg,png\")",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              options.Settings.Extensions = ExtensionsOf(value);
              // This records that --extensions was given at all, apart from whatever list it held.
              options.ExtensionsGiven = true;
              return std::string();
            },
    },
    {
        .Name = "--sidecars",
        .Value = "LIST",
        .Help = "the extensions of the sidecars that follow their file to its new name, "
                "comma-separated, without the dot, case for case: STEM.S and STEM.EXT.S go with "
                "STEM.EXT (default \"xmp,XMP,aae,AAE,thm,THM,lrv,LRV,pp3,dop\"; \"\" for none)",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              // An empty value must mean no sidecars, but SplitAtCommas would turn it into one
              // empty extension; so the list is cleared first and split only when the value has
              // text.
              options.Settings.Sidecars.clear();
              if (!value.empty()) {
                options.Settings.Sidecars = SplitAtCommas(value);
              }
              return std::string();
            },
    },
    {
        .Name = "--pair",
        .Short = 'p',
        .Help = "the files of a folder that share a stem and have an extension of the list "
                "take one name, listed or not (a Live Photo's HEIC and MOV, a raw and its "
                "JPEG): the date of the first of them that has one, pictures before videos, "
                "each keeping its own extension",
        .Store = SetBatchFlag<&BatchSettings::Pair>,
    },
    {
        .Name = "--into",
        .Value = "DIR",
        .Help = "put the new names below the folder DIR, which must exist, instead of each "
                "file's own folder (across file systems a file is copied, made durable, and only "
                "then removed)",
        .NotOnWindows = "it moves files in their own folders only",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              // An empty DIR is refused here, at parsing, with its own message.
              if (value.empty()) {
                return std::string("--into needs a folder");
              }
              options.Settings.TargetFolder = value;
              return std::string();
            },
    },
    {
        .Name = "--into-pictures",
        .Help = "put the new names below the desktop's pictures folder, as --into does: the one "
                "xdg-user-dir PICTURES names (XDG_PICTURES_DIR of user-dirs.dirs), else ~/Pictures",
        .Excludes = "--into",
        .NotOnWindows = "it moves files in their own folders only",
        .Store = SetFlag<&CommandOptions::IntoPictures>,
    },
    {
        .Name = "--mkdir",
        .Help = "make the folders a new name leads into as they are needed, as mkdir -p does "
                "(a pattern writes a folder as \"/\": a bare / is the regional date separator)",
        .NotOnWindows = "it makes no folders",
        .Store = SetMoveFlag<&GroupMoveRules::MakeFolders>,
    },
    {
        .Name = "--copy",
        .Help = "copy each file to its new name instead of moving it, the files staying as they "
                "are (an import from a card kept as it is)",
        .NotOnWindows = "it makes no copies",
        .Store = SetMoveFlag<&GroupMoveRules::Copy>,
    },
    {
        .Name = "--dry-run",
        .Help = "show what would be renamed and change nothing",
        .Store = SetFlag<&CommandOptions::DryRun>,
    },
    {
        .Name = "--on-collision",
        .Value = "WHAT",
        .Help = "a file whose new name is taken: \"keep\" keeps its own name (the default; the "
                "first file wins), \"suffix\" gives it the first free name of NAME-1.EXT, "
                "NAME-2.EXT, ... (an existing one is passed over, never replaced)",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              // Matching is exact and case-sensitive: "Suffix" is refused. Any value other than
              // "suffix" that gets past the test is "keep".
              if (value != "keep" && value != "suffix") {
                return "--on-collision wants 'keep' or 'suffix', not '" + value + "'";
              }
              options.Settings.Moves.OnCollision =
                  value == "suffix" ? CollisionChoice::Suffix : CollisionChoice::Keep;
              return std::string();
            },
    },
    {
        .Name = "--journal",
        .Value = "FILE",
        .Help = "keep the journal in FILE instead (for a run and for --undo)",
        .Excludes = "--no-journal",
        .NotOnWindows = kNoJournal,
        .Store =
            [](CommandOptions& options, const std::string& value) {
              // An empty file name is refused, as --into refuses an empty folder.
              if (value.empty()) {
                return std::string("--journal needs a file name");
              }
              options.Journal = value;
              return std::string();
            },
    },
    {
        .Name = "--no-journal",
        .Help = "record nothing of this run",
        .Excludes = "--journal",
        .Store = SetFlag<&CommandOptions::NoJournal>,
    },
    {
        .Name = "--undo",
        .Help = "move the files of the journal's last run that is not undone back to their old "
                "names, newest first, remove its copies and the folders it made; the undo itself "
                "cannot be undone, and once every file of the run is back a second --undo takes "
                "the run before",
        .Mode = CommandMode::Undo,
        .OnlyWith = "--dry-run --journal --notify --progress --no-progress",
        .NotOnWindows = kNoJournal,
    },
    {
        .Name = "--files-from",
        .Value = "FILE",
        .Help = "also take the paths listed in FILE, one a line (\"-\" for standard input), "
                "after the FILE arguments",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              // Each --files-from adds one list, in the order given, so several lists can be
              // collected; "-" is stored as written.
              options.ListFiles.push_back(value);
              return std::string();
            },
    },
    {
        .Name = "--null",
        .Help = "the lists of --files-from end each path with a NUL byte, not a newline",
        .Needs = "--files-from",
        .Store = SetFlag<&CommandOptions::NulSeparated>,
    },
    {
        .Name = "--recursive",
        .Short = 'r',
        .Help = "a folder given (as FILE or in a list) joins with every file below it, depth "
                "first, the entries of each folder in byte order of their names; symbolic links "
                "to folders are not followed (without -r no folder is entered)",
        .NotOnWindows = "it walks no folders yet",
        .Store = SetFlag<&CommandOptions::Recursive>,
    },
    {
        .Name = "--notify",
        .Help = "also show the outcome in a desktop notification (notify-send), as the file "
                "managers' menu entries do: the last line of the report and the first line on "
                "standard error (the first file kept and why, or what stopped the run); where none "
                "can be shown, that last line goes to standard error too, which the desktop "
                "session keeps in its log",
        .NotOnWindows = "it shows no desktop notifications",
        .Store = SetFlag<&CommandOptions::Notify>,
    },
    {
        .Name = "--progress",
        .Help = "show the progress of a run (or an undo) that lasts more than a second on "
                "standard error even where that is no terminal, a line each second without "
                "control characters; on a terminal it shows by default, one line redrawn in place "
                "below the renamed files: the files done of all, the bytes copied of all to copy, "
                "the rate and the time left, and at the end how long the run took",
        .Excludes = "--no-progress",
        .Store = SetProgress<ProgressChoice::Always>,
    },
    {
        .Name = "--no-progress",
        .Help = "show no progress, not even on a terminal",
        .Store = SetProgress<ProgressChoice::Never>,
    },
    {
        .Name = "--at",
        .Value = "TEXT",
        .Help = "print what the pattern makes of the local date-time TEXT, and exit",
        .Mode = CommandMode::Format,
        .OnlyWith = "--pattern",
        .Store =
            [](CommandOptions& options, const std::string& value) {
              // The text is stored unparsed; its shape is checked wherever it is formatted.
              options.At = value;
              return std::string();
            },
    },
    {
        .Name = "--help",
        .Short = 'h',
        .Help = "show this help and exit",
        .Mode = CommandMode::Help,
    },
    {
        .Name = "--version",
        .Help = "show the version and exit",
        .Mode = CommandMode::Version,
    },
};

// The rows are checked as the command is compiled, so a row that names an option no row has, or
// two rows under one name, never builds.

constexpr const OptionRow* RowNamed(std::string_view name) {
  // The search returns the first row with the name. It is constexpr so that the table checks below
  // can run while compiling.
  for (const OptionRow& row : kRows) {
    if (row.Name == name) {
      return &row;
    }
  }
  return nullptr;
}

constexpr bool NamesRows(std::string_view list) {
  // The test is whether RowNamed finds a row for the names of a space-separated list, as
  // ForEachWord passes them to it.
  return ForEachWord(list, [](std::string_view name) { return RowNamed(name) != nullptr; });
}

constexpr bool TakesFiles(CommandMode mode) {
  // Only Rename takes file arguments. Every other mode (help, version, format, undo) ends without
  // any.
  return mode == CommandMode::Rename;
}

constexpr bool RowHolds(const OptionRow& row) {
  // A name must be "--" plus at least one character, with no space or '='. The Excludes, OnlyWith
  // and Needs lists are written with spaces between names, so a name with a space could not appear
  // in them. A second row under an already used name fails here: RowNamed finds the first row, not
  // this one.
  if (row.Name.size() <= 2 || row.Name.substr(0, 2) != "--" ||
      row.Name.find_first_of(" =") != std::string_view::npos || RowNamed(row.Name) != &row) {
    return false;
  }
  // A short letter may not be '-' or '=', and every row must have help text. A Short of 0 means
  // the row has no short form.
  if (row.Short == '-' || row.Short == '=' || row.Help.empty()) {
    return false;
  }
  if (!NamesRows(row.Excludes) || !NamesRows(row.OnlyWith) || !NamesRows(row.Needs)) {
    return false;
  }
  // OnlyWith belongs to rows that select a mode of their own, such as --undo and --at; a Rename
  // row with such a list would be refused here.
  if (!row.OnlyWith.empty() && TakesFiles(row.Mode)) {
    return false;
  }
  // A mode that may be given with another mode would leave the command with two.
  return ForEachWord(row.OnlyWith, [](std::string_view name) {
    // Every name an OnlyWith list allows must itself be a Rename option, so --at with --pattern
    // passes while --at with --undo would not.
    return RowNamed(name)->Mode == CommandMode::Rename;
  });
}

// Every row must hold, and no two rows may share a short letter. The comparison runs over all
// pairs, which costs nothing at run time since it happens while compiling.
constexpr bool TableHolds() {
  for (const OptionRow& row : kRows) {
    if (!RowHolds(row)) {
      return false;
    }
    for (const OptionRow& other : kRows) {
      // Rows without a short form (Short 0) are left out, since many rows have none.
      if (&other != &row && row.Short != 0 && other.Short == row.Short) {
        return false;
      }
    }
  }
  return true;
}

// A failure here also covers a bad short letter, missing help text, or a misplaced OnlyWith,
// though the message names only the two most likely causes.
static_assert(TableHolds(),
              "an option row names an option that is not in the table, or two "
              "rows share a name");

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const OptionRow> OptionTable() {
  return kRows;
}

}  // namespace velmora::cli
