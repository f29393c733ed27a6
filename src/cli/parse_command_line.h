#pragma once

#include <string>
#include <variant>
#include <vector>

#include "cli/command_options.h"

namespace velmora::cli {

// Why a command line was not understood, for the usage message.
struct UsageError {
  std::string Problem;
};

// Reads the arguments after the program's name. Options and FILEs may be mixed; "--" ends the
// options. An option's value is the next argument or follows "=".
std::variant<CommandOptions, UsageError> ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string HelpText();

}  // namespace velmora::cli
