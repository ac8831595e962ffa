/*
 * Turns the "--" words of a command line into settings through one table of LongOption records,
 * built once on first use and kept for the life of the program. Each record pairs a name and an
 * optional value name with an apply function, which checks the value and writes it into Settings,
 * and an optional shown function, which reports the value for the run's summary. ParseLongOptions
 * walks argv, splits "--name=value", finds the record by name, takes the value from the same word
 * or the next one, applies it and notes "--name" in settings->given. LongOptionUsage writes the
 * usage lines from the same table, so the parser and the usage text list the same options.
 */
#include "settings/LongOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/FaultPoints.h"
#include "core/Sizes.h"

namespace {

// A flag option: the parser hands every option without a value name an empty value, which this and
// the other flag setters ignore; giving the flag twice leaves the same result.
bool SetHelp(Settings& settings, const std::string&, std::string*) {
    settings.help = true;
    return true;
}

bool SetVersion(Settings& settings, const std::string&, std::string*) {
    settings.version = true;
    return true;
}

// An empty value gets here from "--outdir=" or from an empty next word, since the next word is
// taken as it is.
bool SetOutdir(Settings& settings, const std::string& value, std::string* error) {
    if (value.empty()) {
        *error = "Option --outdir needs a folder name";
        return false;
    }
    settings.output.outdir = value;
    return true;
}

// A whole number in [low, high] written as plain decimal digits.
bool WholeNumber(const std::string& value, int low, int high, int* out) {
    // Only unsigned decimal digits pass, so signs, spaces and exponents are refused. The cap of
    // nine digits keeps the number below 10^9, so atoi cannot overflow a 32-bit int. Leading zeros
    // are allowed: "007" gives 7.
    if (value.empty() || value.size() > 9) return false;
    for (const char c : value) {
        if (c < '0' || c > '9') return false;
    }
    const int v = std::atoi(value.c_str());
    // On any refusal *out is left untouched, so a setting written through it keeps its earlier
    // value (the default, or that of an earlier use of the option).
    if (v < low || v > high) return false;
    *out = v;
    return true;
}

bool SetChains(Settings& settings, const std::string& value, std::string* error) {
    if (!WholeNumber(value, 1, 1000, &settings.execution.chains)) {
        *error = "Option --chains needs a whole number from 1 to 1000, not '" + value + "'";
        return false;
    }
    return true;
}

bool SetLocalBg(Settings& settings, const std::string& value, std::string* error) {
    // The window goes into a local first, so a refused value leaves the current background choice
    // as it was.
    int window = 0;
    if (!WholeNumber(value, 1, 100000, &window)) {
        *error = "Option --local-bg needs a whole number from 1 to 100000, not '" + value + "'";
        return false;
    }
    // Replaces the whole background choice, file name included, so the last of --local-bg and
    // --seq-bg on the line is the one in force; CheckSettings then refuses the pair through
    // settings.given.
    settings.model.background = {BackgroundKind::kLocal, window, ""};
    return true;
}

bool SetSiteCost(Settings& settings, const std::string& value, std::string* error) {
    char* end = nullptr;
    // strtod on an empty string sets end to the string's own terminator, which is why the empty
    // check is made separately. Leading spaces, an exponent ("1e1" gives 10) and "inf" or "nan"
    // still reach the range test.
    const double v = std::strtod(value.c_str(), &end);
    // The range test is written negated so that a NaN, for which every comparison is false, is
    // refused too; trailing text such as "2x" fails on *end.
    if (value.empty() || *end != '\0' || !(v >= 0.0 && v <= 50.0)) {
        *error = "Option --site-cost needs a number from 0 to 50 (nats), not '" + value + "'";
        return false;
    }
    settings.model.siteCost = v;
    return true;
}

bool SetMaxModuleLength(Settings& settings, const std::string& value, std::string* error) {
    if (!WholeNumber(value, 1, 100000, &settings.model.maxModuleLength)) {
        *error =
            "Option --max-module-length needs a whole number from 1 to 100000, not '" + value + "'";
        return false;
    }
    return true;
}

bool SetWordStart(Settings& settings, const std::string&, std::string*) {
    settings.model.start.kind = StartKind::kWordStart;
    return true;
}

bool SetMaskRepeats(Settings& settings, const std::string&, std::string*) {
    settings.model.maskRepeats = true;
    return true;
}

bool SetAccurate(Settings& settings, const std::string&, std::string*) {
    settings.accurate = true;
    return true;
}

bool SetMaxMemory(Settings& settings, const std::string& value, std::string* error) {
    // ParseSize alone decides which size forms are accepted; on refusal the message shows the
    // value as typed.
    if (!ParseSize(value, &settings.execution.maxMemory)) {
        *error = "Option --max-memory needs a size such as 4096M or 8G, not \"" + value + "\"";
        return false;
    }
    return true;
}

bool SetThreads(Settings& settings, const std::string& value, std::string* error) {
    char* end = nullptr;
    // errno is cleared first so that a leftover error from earlier code is not read as an
    // out-of-range value.
    errno = 0;
    const long n = std::strtol(value.c_str(), &end, 10);
    // strtol skips leading spaces and takes a sign, so the first-character digit test is what
    // refuses " 4" and "+4". errno catches a value past the range of long, and *end catches
    // trailing text such as "8x".
    if (value.empty() || *end != '\0' || errno != 0 || n < 1 || n > 1024 ||
        !std::isdigit(static_cast<unsigned char>(value[0]))) {
        *error = "Option --threads needs a whole number from 1 to 1024, not \"" + value + "\"";
        return false;
    }
    settings.execution.threads = static_cast<int>(n);
    return true;
}

bool SetLocalCoords(Settings& settings, const std::string&, std::string*) {
    settings.output.localCoords = true;
    return true;
}

bool SetCheckpoint(Settings& settings, const std::string& value, std::string* error) {
    if (value.empty()) {
        *error = "Option --checkpoint needs a file name";
        return false;
    }
    settings.execution.checkpoint = value;
    return true;
}

bool SetCheckpointEvery(Settings& settings, const std::string& value, std::string* error) {
    char* end = nullptr;
    errno = 0;
    const double minutes = std::strtod(value.c_str(), &end);
    // !(minutes > 0.0) refuses zero and NaN. The first-character test refuses ".5", "inf" and any
    // leading space, while "0.5" is accepted. Values above a million minutes are refused as well.
    if (value.empty() || *end != '\0' || errno != 0 || !(minutes > 0.0) || minutes > 1e6 ||
        !std::isdigit(static_cast<unsigned char>(value[0]))) {
        *error =
            "Option --checkpoint-every needs a number of minutes above 0, not \"" + value + "\"";
        return false;
    }
    settings.execution.checkpointMinutes = minutes;
    return true;
}

bool SetResume(Settings& settings, const std::string& value, std::string* error) {
    if (value.empty()) {
        *error = "Option --resume needs a checkpoint file name";
        return false;
    }
    settings.execution.resume = value;
    return true;
}

bool SetStopAfterIteration(Settings& settings, const std::string& value, std::string* error) {
    char* end = nullptr;
    errno = 0;
    const long long t = std::strtoll(value.c_str(), &end, 10);
    // No upper bound apart from the range of long long: a value past it sets errno and is refused.
    // A leading zero is accepted, as in "05", which gives 5.
    if (value.empty() || *end != '\0' || errno != 0 || t < 1 ||
        !std::isdigit(static_cast<unsigned char>(value[0]))) {
        *error = "Option --stop-after-iteration needs a whole number of at least 1, not \"" +
                 value + "\"";
        return false;
    }
    settings.execution.stopAfterIteration = t;
    return true;
}

bool SetKillAt(Settings& settings, const std::string& value, std::string* error) {
    // faults::Valid decides what a point with an optional ":N" may be; the message lists the known
    // points through faults::PointList.
    if (!faults::Valid(value)) {
        *error = "Option --kill-at needs a point (" + faults::PointList() +
                 ") with an optional :N, not \"" + value + "\"";
        return false;
    }
    settings.execution.killAt = value;
    return true;
}

bool SetFast(Settings& settings, const std::string&, std::string*) {
    settings.model.fast = true;
    return true;
}

bool SetKernelPath(Settings& settings, const std::string& value, std::string* error) {
    // An exact, case-sensitive match, so "AVX2" is refused.
    if (value != "scalar" && value != "sse2" && value != "avx2") {
        *error = "Option --kernel-path needs scalar, sse2 or avx2, not \"" + value + "\"";
        return false;
    }
    settings.execution.kernelPath = value;
    return true;
}

bool SetQuiet(Settings& settings, const std::string&, std::string*) {
    settings.output.quiet = true;
    return true;
}

bool SetSoftMask(Settings& settings, const std::string&, std::string*) {
    settings.model.softMask = true;
    return true;
}

bool SetControl(Settings& settings, const std::string& value, std::string* error) {
    if (value.empty()) {
        *error = "Option --control needs a FASTA file name";
        return false;
    }
    settings.input.controlFile = value;
    return true;
}

bool SetEvalueThreshold(Settings& settings, const std::string& value, std::string* error) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value.c_str(), &end);
    // Unlike the integer setters there is no first-character test, so ".01", "1e-3" and a leading
    // space pass. isfinite refuses "inf", which strtod reads without setting errno.
    if (value.empty() || *end != '\0' || errno != 0 || !(v > 0.0) || !std::isfinite(v)) {
        *error = "Option --evalue-threshold needs a number above 0, not \"" + value + "\"";
        return false;
    }
    settings.output.evalueThreshold = v;
    return true;
}

bool SetSequenceBackground(Settings& settings, const std::string&, std::string*) {
    // The window and the file are reset as well, so no value from an earlier --local-bg or -b
    // remains in the choice.
    settings.model.background = {BackgroundKind::kSequence, 0, ""};
    return true;
}

SummarySetting ShowLocalBg(const Settings& s) {
    const BackgroundChoice& b = s.model.background;
    // IntegerOrNone gets the window only while the local background is in force, and 0 otherwise,
    // for example after a later --seq-bg or under the Markov default.
    return IntegerOrNone("--local-bg", b.kind == BackgroundKind::kLocal ? b.window : 0);
}

}  // namespace

const std::vector<LongOption>& LongOptionTable() {
    // Each entry lists, in order, the name, the value name, the help line, whether it is echoed,
    // whether a resumed run may give it anew, the apply function and the shown function. The order
    // of entries is the order of the usage text.
    static const std::vector<LongOption> table = {
        {"help", nullptr, "This usage text (also -h alone)", true, false, SetHelp, nullptr},
        {"version", nullptr, "The version of the tool", true, false, SetVersion, nullptr},
        {"outdir", "DIR",
         "Write the results files and the standard files (motifs, tracks, summary) into DIR", true,
         false, SetOutdir,
         [](const Settings& s) {
             // --outdir is shown as text only when a folder was given; the flag passed tells
             // TextOrNone whether there is one.
             return TextOrNone("--outdir", !s.output.outdir.empty(), s.output.outdir);
         }},
        {"threads", "N",
         "Threads of a run (default: the processors the process may use); results do not depend "
         "on it",
         true, true, SetThreads, nullptr},
        {"local-coords", nullptr,
         "Tracks in positions inside each sequence, even for chr:start-end headers", true, false,
         SetLocalCoords,
         [](const Settings& s) { return FlagSetting("--local-coords", s.output.localCoords); }},
        {"quiet", nullptr,
         "Nothing on standard output and only warnings and errors on standard error (no "
         "progress lines or bar; error lines go to standard error)",
         true, true, SetQuiet, nullptr},
        {"chains", "N",
         "Run N independent chains (seeds S, S+1, ...), side by side when threads allow, and keep "
         "the one with the highest best log posterior",
         true, false, SetChains,
         [](const Settings& s) { return IntegerSetting("--chains", s.execution.chains); }},
        {"local-bg", "W",
         "Background from the local composition: each letter's probability from the letters "
         "within W of it",
         true, false, SetLocalBg, ShowLocalBg},
        {"seq-bg", nullptr,
         "Background fitted to each sequence: a first-order chain of its own letters (not with "
         "--local-bg or -b)",
         true, false, SetSequenceBackground,
         [](const Settings& s) {
             // Shown from the background kind rather than from settings.given, so the summary
             // reports the background actually in force.
             return FlagSetting("--seq-bg", s.model.background.kind == BackgroundKind::kSequence);
         }},
        {"site-cost", "C",
         "Charge each motif site C nats (a prior against inflated site counts; 0 = off)", true,
         false, SetSiteCost,
         [](const Settings& s) { return NumberSetting("--site-cost", s.model.siteCost); }},
        {"word-start", nullptr,
         "Start the motifs from the words most enriched against the input's own short-word "
         "composition (no random draw; not with -M)",
         true, false, SetWordStart,
         [](const Settings& s) {
             return FlagSetting("--word-start", s.model.start.kind == StartKind::kWordStart);
         }},
        {"mask-repeats", nullptr,
         "Place no site across an 8-letter word that its sequence holds 4 or more times within "
         "2,000 letters (a guard against sites on repeat copies)",
         true, false, SetMaskRepeats,
         [](const Settings& s) { return FlagSetting("--mask-repeats", s.model.maskRepeats); }},
        {"accurate", nullptr,
         "Try a few configurations (modules or -s, with or without --site-cost 0.5, "
         "--seq-bg or --local-bg 50) and run the one whose motifs are most significant "
         "against the controls",
         true, false, SetAccurate,
         [](const Settings& s) { return FlagSetting("--accurate", s.accurate); }},
        {"soft-mask", nullptr,
         "No motif sites on lower-case letters (soft-masked repeats of a genome); they stay in "
         "the sequences, explained by the background",
         true, false, SetSoftMask,
         [](const Settings& s) { return FlagSetting("--soft-mask", s.model.softMask); }},
        {"max-module-length", "N",
         "With -d, the module length grows no longer past N letters (an upper bound on the "
         "size of a module, e.g. of an enhancer)",
         true, false, SetMaxModuleLength,
         [](const Settings& s) {
             // 0 means no bound, so the condition handed to ListedWhen is maxModuleLength > 0.
             return ListedWhen(s.model.maxModuleLength > 0,
                               IntegerSetting("--max-module-length", s.model.maxModuleLength));
         }},
        {"control", "FILE",
         "Judge the motifs against these control sequences (FASTA, plain or gzip) instead of "
         "shuffled copies of the input",
         true, false, SetControl,
         [](const Settings& s) {
             return TextOrNone("--control", !s.input.controlFile.empty(), s.input.controlFile);
         }},
        {"evalue-threshold", "X",
         "Motifs with an E-value of X or more are marked not significant (default 0.05)", true,
         false, SetEvalueThreshold,
         [](const Settings& s) {
             return NumberSetting("--evalue-threshold", s.output.evalueThreshold);
         }},
        {"fast", nullptr,
         "Compute the sampler's per-position steps with probabilities instead of logarithms: "
         "several times faster, reproducible with -S at any thread count, but "
         "not byte for byte the results of a run without it",
         true, false, SetFast,
         [](const Settings& s) { return FlagSetting("--fast", s.model.fast); }},
        {"max-memory", "SIZE",
         "Stop before the first iteration when the run would need more than SIZE bytes "
         "(K, M, G, T)",
         true, false, SetMaxMemory,
         [](const Settings& s) { return IntegerOrNone("--max-memory", s.execution.maxMemory); }},
        {"checkpoint", "FILE",
         "Keep the state of the run in FILE (every --checkpoint-every minutes, and on SIGINT or "
         "SIGTERM, which then stop the run)",
         true, true, SetCheckpoint, nullptr},
        {"checkpoint-every", "MIN", "Minutes between two checkpoints (default 10)", true, true,
         SetCheckpointEvery, nullptr},
        {"resume", "FILE",
         "Continue the run kept in the checkpoint FILE (alone, or with --threads); the results "
         "are those of a run never stopped",
         true, true, SetResume, nullptr},
        {"kill-at", "POINT[:N]",
         "Testing aid: end the process with SIGKILL the N-th time (default 1) it reaches POINT "
         "(iteration, modpr, report, standard, saved); not echoed",
         false, true, SetKillAt, nullptr},
        {"stop-after-iteration", "T",
         "Testing aid: with --checkpoint, raise SIGTERM after the T-th iteration of the "
         "process; not echoed",
         false, true, SetStopAfterIteration, nullptr},
        // Testing aid, not echoed and not in the usage text: the path of the
        // --fast kernel (every path gives the same bits).
        {"kernel-path", "PATH", nullptr, false, true, SetKernelPath, nullptr},

    };
    // The table is a function-local static: it is built on the first call, and the pointers that
    // FindLongOption returns into it stay valid.
    return table;
}

const LongOption* LongOptionOfWord(const std::string& word) {
    // On a word shorter than two characters, compare still returns nonzero, so "" and "-" give
    // nullptr.
    if (word.compare(0, 2, "--") != 0) return nullptr;
    // With no '=', find returns npos and npos - 2 is a huge length, so substr takes the rest of
    // the word: "--threads" gives "threads". "--chains=4" has '=' at 8, which gives the length 6
    // and "chains"; "--=x" gives "" and so nullptr.
    return FindLongOption(word.substr(2, word.find('=') - 2));
}

const LongOption* FindLongOption(const std::string& name) {
    // A linear search; an empty name or one that differs in case matches no entry.
    for (const LongOption& option : LongOptionTable()) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

bool ParseLongOptions(int argc, char** argv, Settings* settings, std::vector<bool>* consumed,
                      std::string* error) {
    // One entry for each word of argv. Entry 0, the program path, and every word not starting with
    // "--" stay false, and these are left to the classic single-letter parse.
    consumed->assign(argc > 0 ? argc : 0, false);
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // A bare "--" is not skipped here: its name is empty and it fails below as an unknown
        // option.
        if (std::strncmp(word, "--", 2) != 0) continue;
        (*consumed)[i] = true;
        std::string name = word + 2;
        std::string value;
        bool inlineValue = false;
        // Only the first '=' splits the word, so "--outdir=a=b" gives the value "a=b". "--chains="
        // gives an empty value, which the option's own check then meets.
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
        // The next word is taken verbatim even when it begins with "--": "--outdir --quiet" sets
        // the folder to "--quiet" and consumes that word, so --quiet is not applied.
        if (option->valueName && !inlineValue) {
            // An option that needs a value, given as the last word, stops the parse before
            // anything is applied for it.
            if (i + 1 >= argc) {
                *error = "Option --" + name + " needs a value (" + option->valueName + ")";
                return false;
            }
            // The value word is marked consumed too, so the classic parse never reads it as a file
            // name or an option.
            value = argv[++i];
            (*consumed)[i] = true;
        } else if (!option->valueName && inlineValue) {
            *error = "Option --" + name + " takes no value";
            return false;
        }
        // A failure stops the parse at once, but the options applied before it stay in *settings.
        if (!option->apply(*settings, value, error)) return false;
        // Noted only after a successful apply, under the same "--name" key that Settings::Gave is
        // asked for. A repeated option is applied again, so the last value wins, and the set keeps
        // one entry for it.
        settings->given.insert("--" + name);
    }
    return true;
}

std::string LongOptionUsage() {
    std::string text;
    for (const LongOption& option : LongOptionTable()) {
        // Entries with no help text (--kernel-path) are left out; --kill-at and
        // --stop-after-iteration have help text and so are listed, though they are not echoed.
        if (!option.help) continue;  // a hidden testing aid
        std::string head = std::string("--") + option.name;
        if (option.valueName) head += std::string(" ") + option.valueName;
        // Each line is a tab, the head, a tab and the help, as in "\t--chains N\tRun N independent
        // chains ...\n".
        text += "\t" + head + "\t" + option.help + "\n";
    }
    return text;
}
