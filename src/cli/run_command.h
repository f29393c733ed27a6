#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/host_services.h"

// The command answers with lines and an exit status, never with an exception: a file kept is a
// line on standard error and no error; what ends the batch (an Exception of the core's, raised
// as the ports say) is told on standard error and gives status 1; a command line or a list that
// cannot be taken gives status 2 before any file is looked at.
namespace velmora::cli {

enum ExitStatus : int {
  kExitDone = 0,        // the batch ran to its end; files that keep their name are no error
  kExitBatchError = 1,  // an error ended the batch (or --at got fields that form no date-time)
  kExitUsage = 2,       // the command line was not understood, or a list could not be read
};

// The whole command: args are the arguments after the program's name, out and err the standard
// output and error. A list on standard input (--files-from -) is read through host.
int RunCommand(const std::vector<std::string>& args, HostServices& host, std::ostream& out,
               std::ostream& err);

}  // namespace velmora::cli
