/*
 * Parses the long options (--name, or --name=value) against one fixed table, in which each entry
 * gives the option name, the placeholder of its value (null when it takes none), its help text and
 * a setter that stores the value into RunOptions. ParseLongOptions marks every word it takes in
 * consumed, so the other arguments can be parsed apart, and stops at the first error with one line
 * in *error. LongOptionUsage builds the help text from the same table.
 */
#include "app/LongOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool SetHelp(RunOptions& options, const std::string&, std::string*) {
    options.help = true;
    return true;
}

bool SetVersion(RunOptions& options, const std::string&, std::string*) {
    options.version = true;
    return true;
}

bool SetOutdir(RunOptions& options, const std::string& value, std::string* error) {
    if (value.empty()) {
        *error = "Option --outdir needs a folder name";
        return false;
    }
    options.outdir = value;
    return true;
}

// strtol would accept leading spaces and a sign, so the first character must be a digit: "4"
// passes, but " 4", "+4" and "-1" fail, and "4x" fails because end stops at 'x'.
bool SetThreads(RunOptions& options, const std::string& value, std::string* error) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno != 0 || n < 1 || n > 1024 ||
        !std::isdigit(static_cast<unsigned char>(value[0]))) {
        *error = "Option --threads needs a whole number from 1 to 1024, not \"" + value + "\"";
        return false;
    }
    options.threads = static_cast<int>(n);
    return true;
}

bool SetLocalCoords(RunOptions& options, const std::string&, std::string*) {
    options.localCoords = true;
    return true;
}

bool SetQuiet(RunOptions& options, const std::string&, std::string*) {
    options.quiet = true;
    return true;
}

}  // namespace

// Built once, on the first call; its order is the order of the usage text.
const std::vector<LongOption>& LongOptionTable() {
    static const std::vector<LongOption> table = {
        {"help", nullptr, "This usage text (also -h alone)", SetHelp},
        {"version", nullptr, "The version of the tool", SetVersion},
        {"outdir", "DIR",
         "Write the results files and the standard files (motifs, tracks, summary) into DIR",
         SetOutdir},
        {"threads", "N",
         "Threads of a run (default: the processors the process may use); results do not depend "
         "on it",
         SetThreads},
        {"local-coords", nullptr,
         "Tracks in positions inside each sequence, even for chr:start-end headers",
         SetLocalCoords},
        {"quiet", nullptr, "No progress bar on standard error (shown only on a terminal)",
         SetQuiet},
    };
    return table;
}

// Exact name match; the pointer is into the static table, so it stays valid.
const LongOption* FindLongOption(const std::string& name) {
    for (const LongOption& option : LongOptionTable()) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

bool ParseLongOptions(int argc, char** argv, RunOptions* options, std::vector<bool>* consumed,
                      std::string* error) {
    // One flag per argv word; word 0, the program name, is never consumed.
    consumed->assign(argc > 0 ? argc : 0, false);
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // Words without "--" are left for the other options; a bare "--" gives the empty name,
        // which no entry matches.
        if (std::strncmp(word, "--", 2) != 0) continue;
        (*consumed)[i] = true;
        std::string name = word + 2;
        std::string value;
        bool inlineValue = false;
        // Split at the first '=': "--threads=4" gives name "threads" and value "4"; "--outdir="
        // gives an empty inline value, which SetOutdir refuses.
        const std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
            inlineValue = true;
        }
        const LongOption* option = FindLongOption(name);
        if (!option) {
            *error = "Unknown option --" + name + " (see --help)";
            return false;
        }
        // A value option given without '=' takes the next word as its value, whatever that word
        // is, and marks it consumed too.
        if (option->valueName && !inlineValue) {
            if (i + 1 >= argc) {
                *error = "Option --" + name + " needs a value (" + option->valueName + ")";
                return false;
            }
            value = argv[++i];
            (*consumed)[i] = true;
        } else if (!option->valueName && inlineValue) {
            *error = "Option --" + name + " takes no value";
            return false;
        }
        if (!option->apply(*options, value, error)) return false;
    }
    return true;
}

// Each line is a tab, then "--name VALUE", a tab and the help text.
std::string LongOptionUsage() {
    std::string text;
    for (const LongOption& option : LongOptionTable()) {
        std::string head = std::string("--") + option.name;
        if (option.valueName) head += std::string(" ") + option.valueName;
        text += "\t" + head + "\t" + option.help + "\n";
    }
    return text;
}
