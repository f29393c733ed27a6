#pragma once

namespace velmora::cli {

// The build the command runs in, for the options one build lacks. The host names its own (the
// build picks the host's source file), so the parser holds no #ifdef and a test can parse the
// command line as either build would.
enum class CommandBuild {
  Posix,
  Windows,
};

}  // namespace velmora::cli
