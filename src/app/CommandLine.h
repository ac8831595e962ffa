// The command line: run parameters, their defaults, parsing, checks and the
// repetition of runs.
#pragma once

#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "core/CString.h"

class CGibbsDP;
class CheckpointControl;
class OutputFolder;
struct AccurateChoice;
struct CheckpointData;
struct CheckpointInput;

// The banner that begins the echoed command line and the usage text.
inline constexpr const char* kBanner = "Tessalune 1.0: de novo discovery of cis-regulatory modules";
// The answer to --version.
inline constexpr const char* kVersionLine = "Tessalune " TESSALUNE_VERSION;

struct INPUTPARAMETER {
    CString cmdLine;      // banner line, then every word followed by one blank
    int bothStrands;      // -r: 1 both strands, 0 forward only
    int independent;      // -s: K independent motifs, no module structure
    int fixModuleLength;  // -d sets 0: sample the module length after burn-in
    int sampleParams;     // -P: draw the parameters each iteration
    int outputBF;         // -B: estimate the log posterior model odds
    int useBgFile;        // -b
    int readPWM;          // -M
    CString seqFile;      // -i
    CString bgFile;       // -b
    CString outFile;      // -o
    CString pwmFile;      // -M
    int maxIter;          // -n
    int motifCount;       // -K
    int minWidth;         // -w
    int maxWidth;         // -W
    int moduleLength;     // -L
    int runCount;         // -N
    double threshold;     // -c
    int useSeed;          // -S given
    unsigned int seed;    // -S: run r seeds the generator with seed + r
    RunOptions options;   // the long options
    // What the parse read otherwise than typed (a value with trailing text, a
    // value outside its range, an unknown option letter, ...): one warning each.
    std::vector<std::string> parseWarnings;
};

void PrintReadme();
void SetDefaultParam(INPUTPARAMETER* param);
// Builds cmdLine and applies every option, the long ones first. An option
// whose value word is missing (it is the last word) stops the parse: false,
// with the message in *error; *longOptionError tells whether a long option
// failed (its message belongs on standard error).
bool ParseInputParam(INPUTPARAMETER* param, int argc, char** argv, CString* error,
                     bool* longOptionError = nullptr);
// The three checks in their fixed order; the message of the first that fails,
// or nullptr when all pass.
const char* CheckInputParam(const INPUTPARAMETER& param);
// Copies the run parameters into a fresh sampler (all but the seed).
void ConfigureSampler(CGibbsDP& sampler, const INPUTPARAMETER* param);
// Reads the run's input files into the kept inputs (io/KeptInputs.h), as the
// first run would, before anything needs them without a run of its own (the
// checksums of a checkpoint, chains in child processes); a file that cannot
// be used ends the process with the run's message.
void ReadInputsOnce(const INPUTPARAMETER& param);
// The seed of run 0: -S, or the current time.
unsigned int BaseSeed(const INPUTPARAMETER* param);
// The settings --accurate gives a candidate configuration (app/AccurateRuns.h):
// with modules the enriched-word start (unless -M gives the matrices), a site
// cost of 0.5 nats (unless --site-cost is given), the repeat mask and the
// per-sequence background (unless --local-bg or -b is given); with -s a
// local-composition background of half-width 50 (unless --local-bg, --seq-bg
// or -b is given).
void ApplyAccuratePreset(INPUTPARAMETER* param);
// One complete run (0-based run number runIndex). Returns 0, 1 when a
// results file could not be written, or 2 when one of its chains failed.
// With a folder (the --outdir), an earlier run's files there are replaced
// before the results are written. With a control, the run keeps checkpoints
// (continuing the state resume when given one); a run it stopped returns
// 128 + the signal, or 1. With --accurate and no choice made (accurate null),
// the configuration is chosen first (RunAccurate) and the run made with it.
int RunModSampling(INPUTPARAMETER* param, int runIndex, OutputFolder* folder,
                   CheckpointControl* control = nullptr, const CheckpointData* resume = nullptr,
                   const AccurateChoice* accurate = nullptr);
int StoppedStatus(const CheckpointControl& control);
int CheckpointedRuns(INPUTPARAMETER& param, const std::vector<std::string>& words,
                     const std::vector<CheckpointInput>& inputs, int firstRun,
                     const CheckpointData* resume, OutputFolder* folder,
                     const std::string& resumedFrom);
int ResumeRun(const INPUTPARAMETER& given, int argc, char** argv);
// The whole tool: usage, parse, checks, runs. Returns the exit status.
int RunTessalune(int argc, char** argv);
