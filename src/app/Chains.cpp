// Several independent chains for one run: each chain is a complete run with
// its own seed whose results files go to files of its own; the chain with the
// highest best log posterior gives the run's results. When threads allow, the
// chains run side by side, each in a process of its own (the C library
// generator is one per process), and their output is passed on in chain
// order, so standard output, the chain lines and the files are those of the
// chains run one after another.

#include "app/Chains.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/SeedRun.h"
#include "core/Messages.h"
#include "export/RunSummary.h"
#include "export/RunSummaryFile.h"
#include "files/WholeFiles.h"
#include "parallel/ChildProcesses.h"

namespace {

// The results file of chain c while the chains run, beside the real one.
std::string ChainFile(const std::string& outFile, int c) {
    return outFile + ".chain" + std::to_string(c + 1) + ".part";
}

void RemoveChainFiles(const std::string& outFile, int chains) {
    for (int c = 0; c < chains; ++c) {
        std::remove(ChainFile(outFile, c).c_str());
        std::remove((ChainFile(outFile, c) + "_modpr.txt").c_str());
    }
}

struct ChainOutcome {
    double bestLogPost = 0.0;
    bool failedFiles = false;  // a results file of the chain could not be written
    bool setupFailed = false;  // an input could not be used (the error is printed)
};

// Chain c as a complete run with the given seed, its results files to its
// own part files; with chainSummary given, that receives its run summary.
ChainOutcome RunChain(const Settings& settings, const std::string& outFile, int c,
                      unsigned int seed, RunSummary* chainSummary) {
    SeedRequest request;
    request.seed = seed;
    request.outFile = ChainFile(outFile, c);
    request.summary = chainSummary;
    std::remove(request.outFile.c_str());
    std::remove((request.outFile + "_modpr.txt").c_str());
    const SeedResult result = RunSeed(settings, request);
    if (result.end == RunEnd::kSetupFailed) return ChainOutcome{0.0, false, true};
    return ChainOutcome{result.bestLogPost, result.failedFiles, false};
}

void PrintChainLine(int c, unsigned int seed, double bestLogPost) {
    msg::Note("Chain %d: seed %u, best log posterior %.6f\n", c + 1, seed, bestLogPost);
}

// Appends the chosen chain's part files to the results files, after
// beforeResults, and removes every chain's part files: the module
// probabilities first, then the report, which when it fails takes them back
// out. Returns status, or 1 when a results file could not be written.
int KeepChosen(const std::string& outFile, int chains, int chosen, int status,
               const std::function<void()>& beforeResults) {
    beforeResults();
    const std::string part = ChainFile(outFile, chosen);
    files::Mark modPr, report;
    std::string problem =
        files::AppendFileWhole(part + "_modpr.txt", outFile + "_modpr.txt", &modPr);
    std::string failed = outFile + "_modpr.txt";
    if (problem.empty()) {
        problem = files::AppendFileWhole(part, outFile, &report);
        failed = outFile;
        if (!problem.empty()) files::CutBack(modPr);
    }
    if (!problem.empty()) {
        msg::ErrorLine("Cannot write results file %s: %s", failed.c_str(), problem.c_str());
        status = 1;
    }
    RemoveChainFiles(outFile, chains);
    return status;
}

// The chains one after another in this process.
int RunInTurn(const Settings& settings, const std::vector<unsigned int>& seeds,
              const std::string& outFile, RunSummary* summary,
              const std::function<void()>& beforeResults) {
    const int chains = static_cast<int>(seeds.size());
    int chosen = -1;
    double chosenScore = 0.0;
    int status = 0;
    RunSummary chosenSummary;
    for (int c = 0; c < chains; ++c) {
        RunSummary chainSummary;
        if (summary) chainSummary = *summary;
        const unsigned int seed = seeds[c];
        const ChainOutcome outcome =
            RunChain(settings, outFile, c, seed, summary ? &chainSummary : nullptr);
        if (outcome.setupFailed) return kSetupFailed;
        PrintChainLine(c, seed, outcome.bestLogPost);
        if (outcome.failedFiles) status = 1;
        if (chosen < 0 || outcome.bestLogPost > chosenScore) {
            chosen = c;
            chosenScore = outcome.bestLogPost;
            if (summary) chosenSummary = std::move(chainSummary);
        }
    }
    status = KeepChosen(outFile, chains, chosen, status, beforeResults);
    if (summary) *summary = std::move(chosenSummary);
    return status;
}

// A child's record: the best log posterior's 64 bits and the failed-files
// flag, then the run summary when one is wanted.
constexpr std::size_t kOutcomeBytes = 9;

std::string OutcomeRecord(const ChainOutcome& outcome, const RunSummary* summary) {
    std::uint64_t bits;
    std::memcpy(&bits, &outcome.bestLogPost, sizeof bits);
    std::string record;
    for (int i = 0; i < 8; ++i) record += static_cast<char>((bits >> (8 * i)) & 0xFF);
    record += outcome.failedFiles ? '\1' : '\0';
    if (summary) {
        std::ostringstream out;
        WriteRunSummary(*summary, out);
        record += out.str();
    }
    return record;
}

bool ReadOutcome(const std::string& record, ChainOutcome* outcome) {
    if (record.size() < kOutcomeBytes) return false;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(record[i])) << (8 * i);
    std::memcpy(&outcome->bestLogPost, &bits, sizeof bits);
    outcome->failedFiles = record[8] != '\0';
    return true;
}

// The state of one chain in the parent.
struct ChainSlot {
    bool finished = false;
    bool killed = false;  // killed by the parent after another chain failed
    int waitStatus = 0;
    std::string startError;  // the chain could not be started
};

// The chains side by side, at most `parallel` processes at a time, each
// sweeping with `threads` threads. The output of each chain is passed on in
// chain order as soon as it and the chains before it have ended. A chain
// that fails ends the run: the others are killed, nothing is appended.
int RunSideBySide(const Settings& settings, const std::vector<unsigned int>& seeds,
                  const std::string& outFile, RunSummary* summary, int parallel, int threads,
                  const std::function<void()>& beforeResults) {
    const int chains = static_cast<int>(seeds.size());
    Settings own = settings;
    own.execution.threads = threads;
    std::vector<ChainSlot> slots(chains);
    int chosen = -1;
    double chosenScore = 0.0;
    std::string chosenRecord;
    int status = 0;
    bool broken = false;  // a chain failed: no results
    int stopSignal = 0;
    {
        ChildProcesses children(chains);
        int next = 0, passed = 0;
        bool failing = false;  // a failure was seen; no more chains start
        auto fail = [&](int c) {
            failing = true;
            children.KillAll();
            for (int o = 0; o < next; ++o) {
                if (o != c && !slots[o].finished) slots[o].killed = true;
            }
        };
        while (!broken) {
            // Pass on every ended chain at the head, in chain order.
            while (passed < next && slots[passed].finished && !broken) {
                const int c = passed++;
                const unsigned int seed = seeds[c];
                ChainSlot& slot = slots[c];
                if (!slot.startError.empty()) {
                    std::fprintf(stderr, "Chain %d (seed %u) failed: %s\n", c + 1, seed,
                                 slot.startError.c_str());
                    broken = true;
                    break;
                }
                if (slot.killed && !ChildProcesses::Succeeded(slot.waitStatus)) {
                    children.Discard(c);
                    continue;
                }
                children.CopyOutput(c, stdout, stderr);
                std::string record, error;
                ChainOutcome outcome;
                if (!ChildProcesses::Succeeded(slot.waitStatus)) {
                    error = ChildProcesses::Describe(slot.waitStatus);
                } else if (!children.TakeRecord(c, &record, &error) ||
                           !ReadOutcome(record, &outcome)) {
                    error = "its outcome could not be read" + (error.empty() ? "" : ": " + error);
                }
                if (!error.empty()) {
                    std::fprintf(stderr, "Chain %d (seed %u) failed: %s\n", c + 1, seed,
                                 error.c_str());
                    broken = true;
                    break;
                }
                PrintChainLine(c, seed, outcome.bestLogPost);
                if (outcome.failedFiles) status = 1;
                if (chosen < 0 || outcome.bestLogPost > chosenScore) {
                    chosen = c;
                    chosenScore = outcome.bestLogPost;
                    chosenRecord = std::move(record);
                }
            }
            if (broken || passed == chains) break;
            // Start chains while processes are free, at most 2 x parallel
            // ahead of the first chain not passed on (bounding open files).
            while (!failing && children.Running() < parallel && next < chains &&
                   next < passed + 2 * parallel && children.StopSignal() == 0) {
                const int c = next++;
                const unsigned int seed = seeds[c];
                std::string error;
                const bool started = children.Start(
                    c,
                    [&, c, seed](std::string* record) {
                        RunSummary chainSummary;
                        if (summary) chainSummary = *summary;
                        const ChainOutcome outcome =
                            RunChain(own, outFile, c, seed, summary ? &chainSummary : nullptr);
                        if (outcome.setupFailed) return 1;
                        *record = OutcomeRecord(outcome, summary ? &chainSummary : nullptr);
                        return 0;
                    },
                    &error);
                if (!started) {
                    slots[c].finished = true;
                    slots[c].startError = error;
                    fail(c);
                }
            }
            int waitStatus = 0;
            const int ended = children.WaitOne(&waitStatus);
            stopSignal = children.StopSignal();
            if (stopSignal != 0) break;
            if (ended < 0) {
                if (children.Running() == 0 && passed < next && slots[passed].finished) continue;
                if (children.Running() == 0 && passed < next) {
                    // Cannot happen: a chain neither running nor ended.
                    std::fprintf(stderr, "Chain %d lost its process\n", passed + 1);
                    broken = true;
                }
                if (children.Running() > 0) {
                    std::fprintf(stderr, "Chains: waiting for their processes failed: %s\n",
                                 std::strerror(errno));
                    broken = true;
                }
                continue;
            }
            slots[ended].finished = true;
            slots[ended].waitStatus = waitStatus;
            if (!ChildProcesses::Succeeded(waitStatus) && !slots[ended].killed && !failing)
                fail(ended);
        }
    }  // every child is reaped and the signal handlers restored here
    stopSignal = ChildProcesses::StopSignal();  // also one that came after the last chain ended
    if (stopSignal != 0) {
        RemoveChainFiles(outFile, chains);
        std::fflush(stdout);
        std::fflush(stderr);
        std::raise(stopSignal);
        return 128 + stopSignal;
    }
    if (broken) {
        RemoveChainFiles(outFile, chains);
        return 2;
    }
    if (summary) {
        std::istringstream in(chosenRecord.substr(kOutcomeBytes));
        std::string error;
        RunSummary chosenSummary;
        if (!ReadRunSummary(in, &chosenSummary, &error)) {
            std::fprintf(stderr,
                         "Chain %d (seed %u) failed: its run summary could not be read: %s\n",
                         chosen + 1, seeds[chosen], error.c_str());
            RemoveChainFiles(outFile, chains);
            return 2;
        }
        *summary = std::move(chosenSummary);
    }
    return KeepChosen(outFile, chains, chosen, status, beforeResults);
}

}  // namespace

int RunChains(const Settings& settings, const RunPlan& plan, const PlannedRun& run,
              const std::string& outFile, RunSummary* summary,
              const std::function<void()>& beforeResults) {
    const int chains = static_cast<int>(run.seeds.size());
    const int parallel = std::min(chains, plan.threads);
    if (parallel <= 1) return RunInTurn(settings, run.seeds, outFile, summary, beforeResults);
    // the chains' processes take the inputs read here
    if (!ReadInputsOnce(settings)) return kSetupFailed;
    return RunSideBySide(settings, run.seeds, outFile, summary, parallel,
                         std::max(1, plan.threads / parallel), beforeResults);
}
