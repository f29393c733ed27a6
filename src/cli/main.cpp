#include <iostream>
#include <string>
#include <vector>

#include "cli/host_services.h"
#include "cli/run_command.h"

int main(int argc, char** argv) {
  // The report of a long batch is many short lines; C stdio is never used beside the streams.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto host = velmora::cli::MakeHostServices();
  const int status = velmora::cli::RunCommand(args, *host, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
