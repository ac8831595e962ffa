// The per-sequence steps of an iteration in two phases. The deterministic
// phase (likelihood rows, the module forward recursion and the odds of every
// candidate module end; after the module-length move, the forward pass and
// the candidate probabilities of every module window) runs on a fixed pool of
// threads, one sequence per item, each thread with its own work arrays and
// each item writing only its own slice. The serial phase draws, in the
// sequences' order on the calling thread, exactly as the one-thread steps do;
// it takes each sequence as soon as its deterministic work is done, so the
// draws overlap the work on the later sequences.
// Sequences are taken in blocks of bounded size, so the stored odds and
// candidate probabilities stay small whatever the input; the likelihood rows
// are made a chunk at a time and never kept for a whole sequence.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "limits/SweepSizes.h"
#include "parallel/ThreadPool.h"
#include "sampler/FastSteps.h"

class CGibbsDP;

class SequenceSweep {
  public:
    // threads >= 1; the background slots of every row (CalLogBgPrRows) are
    // taken once here, for the whole run. A block of module sampling holds at
    // most blockLetters sequence letters, one of site sampling at most
    // blockCandidates candidate values, unless one sequence alone needs more.
    // The likelihood rows module sampling makes (and with both strands the
    // strands' LogSums) are kept for site sampling when they take at most
    // keptRowBytes for the whole input; else site sampling makes them again.
    // With --fast (the model settings' fast) the probability-space kernel
    // computes every per-position value instead (FastSteps), and neither the
    // background slots nor rows are kept.
    SequenceSweep(int threads, CGibbsDP& g, long long blockLetters = sweep::kBlockLetters,
                  long long blockCandidates = sweep::kBlockCandidates,
                  long long keptRowBytes = sweep::kKeptRowBytes);

    // Whether the rows are kept from module to site sampling.
    bool KeepsRows() const { return !keptRows_.empty(); }

    int Threads() const { return pool_.Size(); }

    // The parameters of the following steps: start probability x, mixture
    // weights (K + 1) and motif matrices (current widths).
    void SetParameters(const CGibbsDP& g, double x, const double* mixWeights, double** motifProb);

    // Module sampling of every sequence in order (as ApproxSampleCurSeq).
    void SampleModules(CGibbsDP& g, int* lengthMove);

    // Site sampling of every module of every sequence in order (as
    // SampleSites with the windows of the current module length).
    void SampleSites(CGibbsDP& g);

    // The log-likelihood of all sequences under the module model (the sum
    // over the sequences, in order, of ProbSeqGParam).
    double LogLikelihood(const CGibbsDP& g);

    // Processor seconds the calling thread has spent in the per-sequence
    // phase since MeasurePhases (with one thread: all of that phase's work),
    // for the benchmark's serial share. Runs do not measure it: the clock
    // would be read twice per sequence.
    void MeasurePhases() { measurePhases_ = true; }
    double PhaseSeconds() const { return phaseSeconds_; }

  private:
    // Grown to the longest sequence or window each thread has met, so only
    // the thread that takes a long sequence holds arrays of its length.
    struct ThreadWork {
        std::vector<double> rows;    // a chunk of likelihood rows
        std::vector<double> prefix;  // in-module prefix values of a sequence
        std::vector<double> forward;
        std::vector<double> siteForward;
    };

    // keep: whether to make the rows (and strands' LogSums) of sequence s in
    // the kept arrays instead of the thread's chunk.
    double Forward(const CGibbsDP& g, int s, ThreadWork& work, double* G, bool keep);
    void WindowCandidates(const CGibbsDP& g, int s, int b, int n, ThreadWork& work,
                          double* cumulative);
    // pool_.ForEach and pool_.ForEachInOrder, timed (without the in-order part).
    void ForEach(int count, const std::function<void(int item, int thread)>& fn);
    void ForEachInOrder(int count, const std::function<void(int item, int thread)>& fn,
                        const std::function<void(int item)>& then);

    ThreadPool pool_;
    std::unique_ptr<FastSteps> fast_;  // with --fast, else null
    long long blockLetters_;
    long long blockCandidates_;
    std::vector<ThreadWork> work_;
    std::vector<std::vector<double>> background_;  // per sequence, ln P(letter j | letter j-1)
    std::vector<double> logTheta_;
    std::vector<int> thetaOffset_;
    std::vector<double> logPi_;
    double logX_ = 0.0;
    double logNotX_ = 0.0;
    // Per block: odds and prefix values of its sequences, or the candidates'
    // cumulative probabilities of its module windows; where each item starts.
    std::vector<double> odds_;
    std::vector<double> prefix_;
    std::vector<int> prefixExp_;  // with --fast: the exponents of the prefix values
    std::vector<double> cumulative_;
    std::vector<long long> offset_;
    std::vector<double> seqLogLik_;
    // Kept from module to site sampling: the likelihood rows of every
    // position (2K + 1 values) and with both strands the strands' LogSums (K
    // values), sequence s's from position keptOffset_[s]; empty when not kept.
    std::vector<double> keptRows_;
    std::vector<double> keptStrandSums_;
    std::vector<long long> keptOffset_;
    bool measurePhases_ = false;
    double phaseSeconds_ = 0.0;
};
