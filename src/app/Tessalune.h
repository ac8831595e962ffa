// The whole tool: the command line, its checks, and the plan of its runs
// handed to the executor (app/RunExecutor.h).
#pragma once

#include "settings/Settings.h"

// --resume FILE: the runs stored in FILE, continued with the options of its
// own command line (see Tessalune.cpp). Returns the exit status.
int ResumeRun(const Settings& given, int argc, char** argv);
// The whole tool: usage, parse, checks, runs. Returns the exit status.
int RunTessalune(int argc, char** argv);
