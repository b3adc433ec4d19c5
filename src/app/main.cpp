#include "app/CommandLine.h"

int main(int argc, char** argv) { return lumbera::RunCommandLine(argc, argv); }
