#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/host_services.h"
#include "cli/run_command.h"

int main(int argc, char** argv) {
  // The report of a long batch is many short lines; C stdio is never used beside the streams.
  std::ios::sync_with_stdio(false);
  int status = velmora::cli::kExitBatchError;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto host = velmora::cli::MakeHostServices();
    status = velmora::cli::RunCommand(args, *host, std::cout, std::cerr);
  } catch (const std::exception& error) {
    // Whatever the command did not foresee (memory run out, a thread refused) ends it with its
    // text, as every other error does, never in std::terminate.
    std::cout.flush();
    std::cerr << "velmora-rename: " << error.what() << '\n';
  }
  std::cout.flush();
  return status;
}
