#pragma once

namespace lumbera {

// The `lumbera` command: parses the arguments, runs the subcommand, returns the exit status.
int RunCommandLine(int argc, char** argv);

} // namespace lumbera
