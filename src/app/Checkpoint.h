// Checkpoints of a run: the whole state after an iteration in one file, so a
// stopped run can be continued and finish with the results files it would
// have written had it never stopped.
//
// The file holds a format version, the tool version, the words of the
// command line, a checksum of every input file, the run's seed and number,
// the iteration reached, the count of random draws since seeding, and the
// sampler state (widths, count matrices, site totals, current and best
// samples, modules, module length, best score, parameters, tallies), with
// the summary trace when one is recorded. It is written to a temporary file
// in the same folder, synced, then renamed over the old one.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "model/RunControl.h"

struct RunSummary;

// A file's checksum (64-bit FNV-1a of its bytes); false when it cannot be read.
bool FileChecksum(const std::string& path, std::uint64_t* sum);

// One input file and its checksum.
struct CheckpointInput {
    std::string path;
    std::uint64_t checksum = 0;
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
    unsigned int seed = 0;  // the seed of the run in progress
    int runIndex = 0;       // runs finished before it
    int iteration = 0;      // iterations finished in it
    unsigned long long draws = 0;
    // Sampler state.
    int motifCount = 0;
    int seqCount = 0;
    int moduleLength = 0;
    double bestLogPost = 0.0;
    double lastScore = 0.0;
    double moduleStartProb = 0.0;
    std::vector<int> widths;                  // K
    std::vector<int> siteTotals;              // K + 1
    std::vector<std::vector<int>> countMat;   // K x width x 4
    std::vector<double> mixWeights;           // K + 1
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
constexpr std::uint32_t kCheckpointFormat = 1;

// Reads a checkpoint; false with the reason in *error.
bool LoadCheckpoint(const std::string& path, CheckpointData* data, std::string* error);


// The signal that asked the process to stop (SIGINT or SIGTERM), 0 if none.
extern volatile std::sig_atomic_t gStopSignal;
// Makes SIGINT and SIGTERM set gStopSignal instead of ending the process.
void CatchStopSignals();

// The run control of a checkpointed run: restores a loaded state at the
// start (when given one), writes the state every interval and, after a stop
// signal, writes it once more and stops the run.
class CheckpointControl : public RunControl {
  public:
    // words and inputs identify the run in every file written; stopAfter
    // (0 = never) raises SIGTERM after that many iterations of the process.
    CheckpointControl(std::string path, double minutes, long long stopAfter,
                      std::vector<std::string> words, std::vector<CheckpointInput> inputs);
    // The run about to start: its number, the iterations of the process
    // before it, the summary recording its trace (or nullptr), and the state
    // to continue (or nullptr for a fresh run).
    void BeginRun(int runIndex, long long iterationsBefore, RunSummary* trace,
                  const CheckpointData* resume);

    int Start(CGibbsDP& sampler, RunWork& work) override;
    bool Continue(const CGibbsDP& sampler, const RunWork& work, int t) override;

    // Whether the last run stopped on a signal (its exit status is 128 + it),
    // or failed (a message was printed).
    int stopSignal() const { return stopSignal_; }
    bool failed() const { return failed_; }

  private:
    bool Save(const CGibbsDP& sampler, const RunWork& work, int t);

    std::string path_;
    double seconds_;
    long long stopAfter_;
    std::vector<std::string> words_;
    std::vector<CheckpointInput> inputs_;
    int runIndex_ = 0;
    long long iterationsBefore_ = 0;
    RunSummary* trace_ = nullptr;
    const CheckpointData* resume_ = nullptr;
    double lastSave_ = 0.0;
    int stopSignal_ = 0;
    bool failed_ = false;
};
