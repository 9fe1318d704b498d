// `velmora selftest`: runs the self-tests of the loaded module through the host's unit-test registry.
#pragma once

#include <ostream>

// Arguments after "selftest": [--fault NAME] [--seed N]. Prints each test's name, result and failure text;
// 0 when every test passed, 1 when one failed, 2 for a usage error or a module that could not be loaded.
int RunSelfTestCommand(int argc, char** argv, std::ostream& out, std::ostream& err);
// The options and the fault names, for `velmora --help`.
void PrintSelfTestHelp(std::ostream& out);
