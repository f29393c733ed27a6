#pragma once

#include <string>
#include <variant>
#include <vector>

#include "cli/command_build.h"
#include "cli/command_options.h"

namespace velmora::cli {

// Why a command line was not understood, for the usage message.
struct UsageError {
  std::string Problem;
};

// Reads the arguments after the program's name, by the rows of OptionTable(). Options and FILEs
// may be mixed; "--" ends the options, and a lone "-" is a FILE. A valued option's value is the
// next argument or follows "=". An option that build lacks is refused as a usage error.
std::variant<CommandOptions, UsageError> ParseCommandLine(const std::vector<std::string>& args,
                                                          CommandBuild build);

// The text of --help, its option lines made from OptionTable().
std::string HelpText();

}  // namespace velmora::cli
