// The command line: words to settings, the usage text, and the words that
// make a run (for a resumed run's comparison).
#pragma once

#include <string>
#include <vector>

#include "core/CString.h"
#include "settings/Settings.h"

// The banner that begins the echoed command line and the usage text.
inline constexpr const char* kBanner = "Tessalune 1.0: de novo discovery of cis-regulatory modules";
// The answer to --version.
inline constexpr const char* kVersionLine = "Tessalune " TESSALUNE_VERSION;

// The usage text, on standard output.
void PrintReadme();

// Builds cmdLine and applies every option, the long ones first, to settings
// (which hold their defaults, SetDefaultSettings); the burn-in follows -n. An
// option whose value word is missing (it is the last word) stops the parse:
// false, with the message in *error; *longOptionError tells whether a long
// option failed (its message belongs on standard error).
bool ParseCommandLine(Settings* settings, int argc, char** argv, CString* error,
                      bool* longOptionError = nullptr);

// The words of a command line that make the run: all but the program path
// and the options a resumed run may give anew (see LongOption), values
// included.
std::vector<std::string> RunWords(const std::vector<std::string>& words);
