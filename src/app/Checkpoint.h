// Checkpoints of a run: the whole state after an iteration in one file, so a
// stopped run can be continued and finish with the results files it would
// have written had it never stopped.
//
// The file holds a format version, the run's seed and number, the iteration
// reached, the count of random draws since seeding, the tool version, the
// words of the command line, a checksum of every input file, the length of
// each results file when it was written (a resume cuts them back to it, so
// nothing a killed run appended is appended twice), and the sampler state
// (widths, count matrices, site totals, current and best samples, modules,
// module length, best score, parameters, tallies), with the summary trace
// when one is recorded. A checkpoint between two runs of -N holds no sampler
// state: its run starts afresh. It is written to a temporary file in the
// same folder, synced, then renamed over the old one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/RunControl.h"

struct RunSummary;

// A file's checksum (64-bit FNV-1a of its bytes); false when it cannot be read.
bool FileChecksum(const std::string& path, std::uint64_t* sum);

// One input file and its checksum.
struct CheckpointInput {
    std::string path;
    std::uint64_t checksum = 0;
};

// One results file: its path and its length when the checkpoint was written
// (0 also when it did not exist yet).
struct CheckpointOutput {
    std::string path;
    std::uint64_t length = 0;
};

// One site of a site list.
struct CheckpointSite {
    int pos = 0;
    int strand = 1;
    int tally = 0;
    std::string letters;
};

// Everything a checkpoint holds, as read back (CheckpointControl writes it
// straight from the running state).
struct CheckpointData {
    std::uint32_t formatVersion = 0;
    std::string toolVersion;
    std::vector<std::string> words;  // the command line, program path first
    std::vector<CheckpointInput> inputs;
    std::vector<CheckpointOutput> outputs;  // the results file, then its module probabilities
    bool replacePending = false;  // the --outdir files of an earlier run are still to be replaced
    unsigned int seed = 0;        // the seed of the run in progress
    int runIndex = 0;             // runs finished before it
    int iteration = 0;            // iterations finished in it
    unsigned long long draws = 0;
    bool hasState = false;  // false: between runs, run runIndex starts afresh
    // Sampler state (with hasState).
    int motifCount = 0;
    int seqCount = 0;
    int moduleLength = 0;
    double bestLogPost = 0.0;
    double lastScore = 0.0;
    double moduleStartProb = 0.0;
    std::vector<int> widths;                 // K
    std::vector<int> siteTotals;             // K + 1
    std::vector<std::vector<int>> countMat;  // K x width x 4
    std::vector<double> mixWeights;          // K + 1
    std::vector<std::vector<double>> motifProb;
    std::vector<std::vector<std::vector<CheckpointSite>>> curSites;   // K x seqCount
    std::vector<std::vector<std::vector<CheckpointSite>>> bestSites;  // K x seqCount
    std::vector<std::vector<int>> moduleStarts;                       // seqCount
    std::vector<double> moduleLogRatio, moduleMoveLogRatio;           // seqCount
    std::vector<int> widthTally;                                      // K x 50
    std::vector<std::vector<int>> siteTally;                          // seqCount x n x 2K
    std::vector<std::vector<int>> moduleTally;                        // seqCount x n
    // Summary trace (empty without one).
    bool hasTrace = false;
    std::vector<double> traceLogPosterior;
    std::vector<int> traceWidthMoves;
};

// The version of the file layout written by this build.
constexpr std::uint32_t kCheckpointFormat = 2;

// Reads a checkpoint; false with the reason in *error.
bool LoadCheckpoint(const std::string& path, CheckpointData* data, std::string* error);

// The most random values a run can have drawn after `iterations` iterations
// on motifCount motifs and seqCount sequences of totalLength letters in all
// (set-up included): a bound on what a resume replays.
unsigned long long DrawBound(int iterations, int motifCount, int seqCount, long long totalLength);

// Cuts each results file the checkpoint (read from path) recorded back to
// its recorded length, so that nothing a stopped run appended after the
// checkpoint is appended twice. A file must still hold those bytes, and the
// bytes beyond them must be the beginning of one run's results (the results
// file: its banner line; the module probabilities: their separator line),
// else the file changed since and nothing is cut. False with the reason in
// *error; one line on standard error tells of each cut.
bool CutBackResults(const std::string& path, const CheckpointData& data, std::string* error);

class OutputFolder;

// The run control of a checkpointed run: restores a loaded state at the
// start (when given one), writes the state every interval and, after a stop
// signal, writes it once more and stops the run. It also writes the state
// after the last iteration, before the results files, so a run whose
// results cannot be written can be resumed there; and, told so, the state
// between two runs once the results of the first are written.
class CheckpointControl : public RunControl {
  public:
    // words and inputs identify the run in every file written; outputs are
    // the results files whose lengths each checkpoint records; folder (or
    // nullptr) is the --outdir whose earlier run is replaced before the
    // results are written; stopAfter (0 = never) raises SIGTERM after that
    // many iterations of the process.
    CheckpointControl(std::string path, double minutes, long long stopAfter,
                      std::vector<std::string> words, std::vector<CheckpointInput> inputs,
                      std::vector<std::string> outputs, OutputFolder* folder);
    // The run about to start: its number, the iterations of the process
    // before it, the summary recording its trace (or nullptr), and the state
    // to continue (or nullptr for a fresh run).
    void BeginRun(int runIndex, long long iterationsBefore, RunSummary* trace,
                  const CheckpointData* resume);

    int Start(SamplingRun& run) override;
    bool Continue(const SamplingRun& run, int t) override;
    void BeforeResults(const SamplingRun& run) override;
    // After every result of the runs before nextRun is written: the
    // checkpoint that starts run nextRun afresh with the given seed. False
    // (with a message) when it cannot be written.
    bool SaveBetweenRuns(int nextRun, unsigned int nextSeed);

    // Whether the last run stopped on a signal (its exit status is 128 + it),
    // or failed (a message was printed).
    int stopSignal() const { return stopSignal_; }
    bool failed() const { return failed_; }

  private:
    // Writes the state of run (nullptr between runs) as that of run runIndex
    // after iteration t with the given seed; false with a message when it
    // cannot.
    bool Save(const SamplingRun* run, int runIndex, int t, unsigned int seed);

    std::string path_;
    double seconds_;
    long long stopAfter_;
    std::vector<std::string> words_;
    std::vector<CheckpointInput> inputs_;
    std::vector<std::string> outputs_;
    OutputFolder* folder_;
    int runIndex_ = 0;
    long long iterationsBefore_ = 0;
    RunSummary* trace_ = nullptr;
    const CheckpointData* resume_ = nullptr;
    bool restoredLast_ = false;  // the state restored is that after the last iteration
    double lastSave_ = 0.0;
    int stopSignal_ = 0;
    bool failed_ = false;
};
