/*
 * Turns argv into Settings. Long options are parsed first and their words marked consumed; then
 * one classic pass walks every word, echoes it into cmdLine, sets the field of each single-letter
 * option and records oddities as parseWarnings notes instead of failing. The parse fails only on a
 * long-option error or a classic option whose value word is missing. The pass also prints the
 * usage text from both option tables and drops, from a saved word list, the long options a resume
 * may give again. After the loop, notes on the final -n, -N and -w/-W values are added and the
 * burn-in is derived.
 */
#include "settings/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/ClassicOptions.h"
#include "settings/LongOptions.h"

namespace {

// Integer value like atoi: the longest leading numeric prefix, 0 without one;
// values beyond the int range are clamped instead of wrapping. *exact tells
// whether the whole word was that number.
int IntValue(const char* text, bool* exact) {
    char* end = nullptr;
    // errno is cleared first because strtoll only sets it on an error, so a stale value would make
    // a good number look inexact.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    *exact = end != text && *end == '\0' && errno == 0 && v >= INT_MIN && v <= INT_MAX;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string Quoted(const char* value) {
    return std::string("\"") + value + "\"";
}

// Whether word i is a long option that is not echoed (a testing aid) or its
// value: left out of the echoed command line, so a run stopped by one and
// resumed echoes the line of a run never stopped.
bool HiddenWord(int argc, char** argv, int i) {
    // A word is hidden when it is itself a non-echoed long option. Otherwise it is hidden only as
    // the separate value word of such an option; a value joined with '=' lives inside the option's
    // word. Word 1 can only follow the program path, so it is never a value.
    const LongOption* option = LongOptionOfWord(argv[i]);
    if (option) return !option->echoed;
    if (i <= 1 || i >= argc) return false;
    const std::string before = argv[i - 1];
    const LongOption* previous = LongOptionOfWord(before);
    return previous && !previous->echoed && previous->valueName &&
           before.find('=') == std::string::npos;
}

}  // namespace

void PrintReadme() {
    std::puts("\n******************************");
    std::puts(kBanner);
    std::puts("******************************");
    std::puts("\nUsage: ./Tessalune -i Seqfile (options)");
    std::puts(
        "Seqfile must be in FASTA format and each line in the file should contain no more "
        "than 10K characters\n");
    std::puts("Options:");
    std::fputs(ClassicOptionUsage().c_str(), stdout);
    std::fputs(LongOptionUsage().c_str(), stdout);
}

// Word 0, the program path, is dropped. An option that a resume may give is dropped together with
// its following value word when it takes a value and has no '='; every other word is kept in
// order.
std::vector<std::string> RunWords(const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const LongOption* option = LongOptionOfWord(words[i]);
        if (option && option->resumeMayGive) {
            if (option->valueName && words[i].find('=') == std::string::npos) ++i;
            continue;
        }
        kept.push_back(words[i]);
    }
    return kept;
}

// Every word, the program path included, is echoed into cmdLine (but a
// testing aid, see LongOption::echoed). Long
// options ("--name" and their value words) are applied first and skipped by
// the classic parse. Only the second character of a classic word beginning
// with "-" names its option, and the value word is examined in its turn like
// any other word, so "-o -s" sets the results file to "-s" and also selects -s.
bool ParseCommandLine(Settings* settings, int argc, char** argv, CString* error,
                      bool* longOptionError) {
    if (longOptionError) *longOptionError = false;
    std::vector<bool> consumed;
    std::string longError;
    // The consumed marks let the classic loop skip the long options' words. They also make a
    // classic option that is followed by one of those words fail as lacking a value.
    if (!ParseLongOptions(argc, argv, settings, &consumed, &longError)) {
        *error = longError.c_str();
        if (longOptionError) *longOptionError = true;
        return false;
    }
    // -h sets help only as the sole argument; otherwise case 'h' just adds a note.
    if (argc == 2 && std::strcmp(argv[1], "-h") == 0) settings->help = true;
    ModelSettings& m = settings->model;
    std::vector<std::string>& notes = settings->parseWarnings;
    notes.clear();
    // cmdLine is the banner, a newline, then each echoed word followed by a space. The echo
    // happens before the skip of word 0 and of consumed words, so the program path and the long
    // options are echoed too.
    settings->cmdLine = CString(kBanner) + "\n";
    bool valueWord = false;     // word i is the value of the option before it
    bool afterUnknown = false;  // word i follows an unknown option letter
    for (int i = 0; i < argc; ++i) {
        if (!HiddenWord(argc, argv, i)) settings->cmdLine = settings->cmdLine + argv[i] + " ";
        const char* word = argv[i];
        // The two flags are read into locals and reset at once, so they only ever describe the
        // word just before this one.
        const bool isValue = valueWord;
        const bool strayAllowed = afterUnknown;
        valueWord = afterUnknown = false;
        if (i == 0 || consumed[i]) continue;
        // A word not starting with '-', or exactly "-", is no option. It is silent when it is a
        // value or follows an unknown letter that might have meant to take it; so "-i -" reads
        // standard input without a note.
        if (word[0] != '-' || word[1] == '\0') {
            if (!isValue && !strayAllowed)
                notes.push_back("the word " + Quoted(word) +
                                " is neither an option nor an option's value: ignored");
            continue;
        }
        const char option = word[1];
        const ClassicOption* known = FindClassicOption(option);
        if (isValue && known)
            notes.push_back("the value " + Quoted(word) + " of " + Quoted(argv[i - 1]) +
                            " is also read as option -" + option);
        // afterUnknown is set only when this word is not itself a value. With "-o -x y", "-x" is
        // the value of -o, and "y" then gets the stray-word note.
        if (!known) {  // a value word like "-5" is only a value
            if (!isValue) notes.push_back("unknown option " + Quoted(word) + " ignored");
            afterUnknown = !isValue;
            continue;
        }
        // Characters after the letter are ignored, so "-n500" is read as -n and its value is taken
        // from the next word.
        if (word[2] != '\0')
            notes.push_back(Quoted(word) + " is read as -" + std::string(1, option) +
                            (known->valueName ? ", its value from the next word" : ""));
        const char* value = nullptr;
        if (known->valueName) {
            if (i + 1 >= argc || consumed[i + 1]) {
                *error = CString("Option -") + CString(option) + " needs a value!";
                return false;
            }
            value = argv[i + 1];
            // The value word is still examined in its own turn, which is how "-o -s" also selects
            // -s.
            valueWord = true;
        }
        const std::string head = value ? std::string("-") + option + " " + Quoted(value) : "";
        bool exact = true;
        int* integer = nullptr;
        switch (option) {
            case 'i':
                settings->input.seqFile = value;
                break;
            case 'o':
                settings->output.outFile = value;
                break;
            case 'n':
                integer = &m.maxIter;
                break;
            case 'N':
                integer = &settings->execution.runCount;
                break;
            case 'r':
                // Only the first character decides. "0x" gives 0, while "2" and "" give 1; each of
                // these values also gets a note.
                m.bothStrands = value[0] == '0' ? 0 : 1;
                if (std::strcmp(value, "0") != 0 && std::strcmp(value, "1") != 0)
                    notes.push_back(
                        head + " is read as " +
                        (m.bothStrands ? "1 (both strands)" : "0 (forward strand only)"));
                break;
            case 'K':
                integer = &m.motifCount;
                break;
            case 'L':
                integer = &m.moduleLength;
                break;
            case 'w':
                integer = &m.minWidth;
                break;
            case 'W':
                integer = &m.maxWidth;
                break;
            case 'b':
                m.background = {BackgroundKind::kFile, 0, value};
                break;
            case 'c': {
                char* end = nullptr;
                // The result of strtod is stored even when the text has junk; "abc" gives 0 with a
                // note. c != c is true only for NaN, which strtod accepts and which would fail the
                // range test anyway, so NaN is tested first to give its own note.
                m.threshold = std::strtod(value, &end);
                const double c = m.threshold;
                char used[64];
                std::snprintf(used, sizeof used, "%g", c);
                if (end == value || *end != '\0')
                    notes.push_back(head + " is read as " + used + " (a number is expected)");
                if (c != c)
                    notes.push_back(head +
                                    ": the threshold is not a number, so no site reaches it");
                else if (!(c >= 0.0 && c <= 1.0))
                    notes.push_back(head + ": the threshold " + used +
                                    " is outside 0 to 1 (the share of the recorded iterations a "
                                    "site must reach)");
                break;
            }
            case 'M':
                m.start = {StartKind::kMatrixFile, value};
                break;
            case 'S': {
                char* end = nullptr;
                errno = 0;
                const long long seed = std::strtoll(value, &end, 10);
                settings->execution.useSeed = 1;
                // useSeed is set even for bad text. The conversion to unsigned is modular, so "-1"
                // gives the seed 4294967295 together with a note.
                settings->execution.seed = static_cast<unsigned int>(seed);
                if (end == value || *end != '\0' || errno != 0 || seed < 0 || seed > UINT_MAX)
                    notes.push_back(head + " is read as seed " +
                                    std::to_string(settings->execution.seed) +
                                    " (a whole number from 0 to 4294967295 is expected)");
                break;
            }
            case 'P':
                m.sampleParams = 1;
                break;
            case 's':
                m.independent = 1;
                break;
            case 'd':
                m.fixModuleLength = 0;
                break;
            case 'B':
                m.outputBF = 1;
                break;
            case 'h':
                if (argc != 2) notes.push_back("-h shows the usage text only alone: ignored");
                break;
            default:
                break;
        }
        // Every known classic option seen is recorded in given, including -h and letters read from
        // value words.
        settings->given.insert(std::string("-") + option);
        // Integer options only point integer at their field in the switch; this one conversion
        // serves all of them. A repeated option overwrites the field, so the last one wins.
        if (integer) {
            *integer = IntValue(value, &exact);
            if (!exact)
                notes.push_back(head + " is read as " + std::to_string(*integer) +
                                " (a whole number is expected)");
        }
    }
    // These range checks run after every word, so they see the final values of repeated options.
    if (m.maxIter < 0) notes.push_back("-n " + std::to_string(m.maxIter) + ": no iteration is run");
    if (settings->execution.runCount <= 0)
        notes.push_back("-N " + std::to_string(settings->execution.runCount) + ": no run is made");
    if (m.minWidth > m.maxWidth)
        notes.push_back("-w " + std::to_string(m.minWidth) + " is above -W " +
                        std::to_string(m.maxWidth) + ": every motif starts at width " +
                        std::to_string(m.maxWidth));
    // The burn-in is computed from maxIter only after the last -n has been applied.
    m.burnIn = BurnIn(m.maxIter);
    return true;
}
