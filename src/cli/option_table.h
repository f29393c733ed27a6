#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_options.h"

namespace velmora::cli {

// Takes an option's value (empty for a flag) into options. Returns what is wrong with the value,
// for the usage message; empty when the value is taken.
using OptionStore = std::string (*)(CommandOptions& options, const std::string& value);

// One option of velmora-rename. The parser, its checks and the option lines of --help are all
// read from these rows, so an option is added, or changed, in its row alone: a row in
// option_table.cpp, the field it stores into in CommandOptions, and its entries in the manual
// page and the shell completions (a test holds those to --help). A list of options names them by
// their long names, separated by single spaces: "--created --modified".
struct OptionRow {
  std::string_view Name = {};   // the long name, "--pattern"
  char Short = 0;               // the letter of a short name, 'r' for "-r"; 0 for none
  std::string_view Value = {};  // the value's name in --help, "TEXT"; empty for a flag
  std::string_view Help = {};   // its text in --help, one line: --help wraps it
  // Rename for an option of the batch, else the mode the option selects. Help and Version end
  // the command line where they stand (what follows is not read); Format and Undo take no files.
  CommandMode Mode = CommandMode::Rename;
  std::string_view Excludes =
      {};  // the options it cannot be given with; either row may name a pair
  std::string_view OnlyWith = {};  // for Format and Undo: the only options they can be given with
  std::string_view Needs = {};     // the options it means nothing without
  std::string_view NotOnWindows = {};  // why the Windows build lacks it ("it has no exiv2"); empty
                                       // where that build has it
  OptionStore Store = nullptr;         // null for an option that only counts as given
};

// Every option of the command, in the order --help lists them.
std::span<const OptionRow> OptionTable();

// Calls visit with each word of text, the words separated by single spaces (a list of names, a
// help text), in order; stops at the first visit that answers false, and answers whether none did.
template <typename Visit>
constexpr bool ForEachWord(std::string_view list, Visit visit) {
  while (!list.empty()) {
    const std::size_t space = list.find(' ');
    if (!visit(list.substr(0, space))) {
      return false;
    }
    if (space == std::string_view::npos) {
      break;
    }
    list.remove_prefix(space + 1);
  }
  return true;
}

constexpr bool ListsName(std::string_view list, std::string_view name) {
  return !ForEachWord(list, [name](std::string_view listed) { return listed != name; });
}

}  // namespace velmora::cli
