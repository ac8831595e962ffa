// The settings of a run: one record with a part for the model (all the
// sampler reads), the input, the output and the execution. Its defaults are
// set in one function, the presets applied in one, and every check made in
// one, in a fixed order; the command line fills it (settings/CommandLine.h).
// A run that gives no long option keeps every default and behaves exactly
// like the classic tool.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/CString.h"

// The background model of a run: one choice, so two background options can
// never both be in force.
enum class BackgroundKind {
    kMarkov,    // the first-order chain of the whole input
    kFile,      // -b: the chain, with per-position values of a file where it names them
    kLocal,     // --local-bg: the local composition around each letter
    kSequence,  // --seq-bg: a first-order chain fitted to each sequence
};

struct BackgroundChoice {
    BackgroundKind kind = BackgroundKind::kMarkov;
    int window = 0;    // kLocal: half-width of the window
    std::string file;  // kFile: the background file
};

// Where the motif matrices of the first iteration come from.
enum class StartKind {
    kRandom,      // the first sample's sites, placed at random
    kMatrixFile,  // -M: a motif matrix file
    kWordStart,   // --word-start: the words most enriched in the input
};

struct StartChoice {
    StartKind kind = StartKind::kRandom;
    std::string file;  // kMatrixFile: the matrix file
};

// What the sampler reads, and nothing else.
struct ModelSettings {
    int motifCount = 3;       // -K
    int moduleLength = 200;   // -L: the module length at the start (-d samples it later)
    int minWidth = 10;        // -w
    int maxWidth = 14;        // -W
    int maxIter = 2000;       // -n
    int burnIn = 1400;        // iterations before the tallies: BurnIn(maxIter)
    double threshold = 0.5;   // -c
    int bothStrands = 1;      // -r: 1 both strands, 0 forward only
    int independent = 0;      // -s: K independent motifs, no module structure
    int fixModuleLength = 1;  // -d sets 0: sample the module length after burn-in
    int sampleParams = 0;     // -P: draw the parameters each iteration
    int outputBF = 0;         // -B: estimate the log posterior model odds
    BackgroundChoice background;
    StartChoice start;
    double siteCost = 0.0;     // --site-cost: prior cost of each motif site in nats (0 = off)
    bool maskRepeats = false;  // --mask-repeats: no site across words a sequence repeats
    bool softMask = false;     // --soft-mask: no sites on lower-case (soft-masked) letters
    int maxModuleLength = 0;   // --max-module-length: with -d, L grows no longer past it (0 = off)
    bool fast = false;         // --fast: the per-position steps in probability space (src/kernel)
};

struct InputSettings {
    CString seqFile;          // -i
    std::string controlFile;  // --control: control sequences ("" = shuffled copies of the input)
};

struct OutputSettings {
    CString outFile = "Output.txt";  // -o
    std::string outdir;              // --outdir: folder of the results and standard files
    bool localCoords = false;        // --local-coords: tracks in sequence coordinates
    bool quiet = false;              // --quiet: no progress bar, no information lines
    double evalueThreshold = 0.05;   // --evalue-threshold: E at or above it is not significant
};

struct ExecutionSettings {
    int runCount = 1;                  // -N
    int useSeed = 0;                   // -S given
    unsigned int seed = 0;             // -S: run r seeds the generator with seed + r
    int threads = 0;                   // --threads (0 = the processors the process may use)
    int chains = 1;                    // --chains: independent chains per run, the best kept
    std::string checkpoint;            // --checkpoint: file of the run's state ("" = none)
    double checkpointMinutes = 10.0;   // --checkpoint-every
    std::string resume;                // --resume: checkpoint to continue ("" = a fresh run)
    long long stopAfterIteration = 0;  // --stop-after-iteration: testing aid (0 = never)
    std::string killAt;                // --kill-at: testing aid ("" = none)
    // --kernel-path: testing aid, the path of the --fast kernel ("" = the
    // best the processor has; "scalar", "sse2" or "avx2"); never changes a result
    std::string kernelPath;
    long long maxMemory = 0;  // --max-memory: bytes a run may use (0 = what it may)
};

struct Settings {
    CString cmdLine;  // banner line, then every echoed word followed by one blank
    ModelSettings model;
    InputSettings input;
    OutputSettings output;
    ExecutionSettings execution;
    bool help = false;      // --help, or -h alone
    bool version = false;   // --version
    bool accurate = false;  // --accurate: try candidate configurations, run the one chosen
    // The options the command line gave ("-b", "--seq-bg", ...), for the
    // presets (which leave a given option alone) and the checks.
    std::set<std::string> given;
    // What the parse read otherwise than typed (a value with trailing text, a
    // value outside its range, an unknown option letter, ...): one warning each.
    std::vector<std::string> parseWarnings;

    bool Gave(const std::string& option) const { return given.count(option) > 0; }
};

// Every default, as a run without options has them.
void SetDefaultSettings(Settings* settings);

// The iterations of the burn-in: the integer part of 0.7 x maxIter.
int BurnIn(int maxIter);

// The threads of a run: --threads, or the processors the process may use.
int RunThreads(const ExecutionSettings& execution);

// The seed of run 0: -S, or the current time.
unsigned int BaseSeed(const ExecutionSettings& execution);

// The settings --accurate gives a candidate configuration (app/AccurateRuns.h):
// always the probability-space kernel (--fast); with modules the enriched-word start (unless -M
// gives the matrices), a site cost of 0.5 nats (unless --site-cost is given), the repeat mask and
// the per-sequence background (unless --local-bg or -b chooses another); with -s a
// local-composition background of half-width 50 (unless a background option is given). Without
// --accurate nothing changes.
void ApplyPresets(Settings* settings);

// The three classic checks in their fixed order: the message of the first
// that fails, or nullptr when all pass.
const char* CheckClassicSettings(const Settings& settings);

// A check that failed: its message, and whether it is one of the classic
// checks (an error line, on standard output as the tool has always written
// it) or a long option's (a line on standard error).
struct SettingsFault {
    bool classic = false;
    std::string message;
};

// Every check in its fixed order: the classic checks, then the options that
// cannot be combined (the background options, the start options), the
// control file (controlReadable tells whether it can be read, with the
// reason), and the execution options. False with the first fault.
bool CheckSettings(const Settings& settings,
                   bool (*controlReadable)(const Settings& settings, std::string* why),
                   SettingsFault* fault);
