#include "app/CommandLine.h"

int main(int argc, char** argv) { return lumbera::RunCommandLine(argc, argv); }

#if defined(__SANITIZE_ADDRESS__)
// Leaks of libraries the window brings in, which they never free and which no call of ours can free: SDL 2.26
// never shuts its D-Bus connection down, and keeps its EGL bookkeeping while its GL library stays loaded.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n"; }
// The list of suppressions used would follow every run's own output.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
