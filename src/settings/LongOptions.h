// The long options (words beginning with "--"): one table from which the
// parser and the usage lines are made. A long option and its value word are
// handled before the classic single-letter parse and never seen by it; both
// are still echoed in the command line in place.
#pragma once

#include <string>
#include <vector>

#include "settings/Settings.h"
#include "settings/SummarySetting.h"

struct LongOption {
    const char* name;       // without the leading "--"
    const char* valueName;  // name of its value in the usage line; nullptr: takes no value
    const char* help;       // one line of usage text; nullptr: a hidden testing aid
    // Echoed in the command line (a testing aid is not, so that a run it
    // stopped and resumed echoes the line of a run never stopped).
    bool echoed;
    // A resumed run may give it anew (it changes how the run goes, not what
    // it computes); every other option of a resume must repeat the stored one.
    bool resumeMayGive;
    // Applies the option to the settings; false with a one-line message in
    // *error when the value is not acceptable.
    bool (*apply)(Settings& settings, const std::string& value, std::string* error);
    // Its value as the run used it, for the run's summary; nullptr for the
    // options that never change a result (--help, --version and those a
    // resumed run may give anew).
    SummarySetting (*shown)(const Settings& settings);
};

// The table, in usage order.
const std::vector<LongOption>& LongOptionTable();

// The option named `name` (without "--"), or nullptr.
const LongOption* FindLongOption(const std::string& name);

// The option a word "--name" or "--name=value" names, or nullptr.
const LongOption* LongOptionOfWord(const std::string& word);

// Applies every long option of the command line (words 1 .. argc-1). A word
// "--name=value" carries its value; otherwise an option that takes a value
// reads the next word; every option applied is noted in settings->given.
// consumed[i] becomes true for every word that is a long
// option or its value. Returns false with a one-line message on an unknown
// long option, a missing value or a value the option refuses.
bool ParseLongOptions(int argc, char** argv, Settings* settings, std::vector<bool>* consumed,
                      std::string* error);

// The usage lines of the long options, each ending in a newline.
std::string LongOptionUsage();
