// The one-thread steps of module and site sampling and of the model odds,
// over whole likelihood tables (CalLogPrPos, CalLogBgPrPos): the reference
// the threaded sweep (SequenceSweep) and the probability-space kernel are
// tested against. Runs do not use them. They work on one sampler's state
// with work arrays of their own, so the sampler holds none.
//
// A table holds, per position, 2K + 1 natural-log values: slot 2k motif k's
// forward and slot 2k+1 its reverse window ending there, slot 2K the
// background letter (see CGibbsDP::CalLogPrPos).
#pragma once

#include <vector>

#include "model/GibbsDP.h"

class ReferenceSteps {
  public:
    // The steps of sampler g, whose settings, inputs and state must outlive them.
    explicit ReferenceSteps(CGibbsDP& g);
    ReferenceSteps(const ReferenceSteps&) = delete;
    ReferenceSteps& operator=(const ReferenceSteps&) = delete;

    // ---- module sampling ----
    void ApproxSampleCurSeq(int s, double x, double* mixWeights, double* table, int* lengthMove);
    double CalModuleLogPr(int end, int span, const double* table, const double* mixWeights,
                          double* out);
    double ModuleForward(const double* table, int n, double x, const double* mixWeights, double* G,
                         double* W, double* F, double* strandSums);
    void SampleModule(double* windowLogPr, double* forwardLogPr, double x, int n, int s,
                      int* lengthMove, double* mixPrefix);

    // ---- site sampling ----
    void SampleSites(double* mixWeights, double* table, int s, int end, int n);

    // ---- model odds ----
    double ProbSeqGParam(int s, double x, double* mixWeights, double* table);
    // CGibbsDP::ISforBF with the likelihood of each draw from the tables
    // posLogPr (their background slots set; the motif slots are rewritten).
    double ISforBF(double* x, double* mixWeights, MotifMatrices& motifProb, const int* seqLengths,
                   double** posLogPr);

    // Sizes the work arrays for sequences of up to n letters.
    void EnsureWorkArrays(int n);
    // Sequence s's block of strandLogPr, sized for it (new rows hold kLogImpossible).
    double* StrandSumBlock(int s);
    // ln of each mixture weight into logMixWork.
    void LoadLogMixWeights(const double* mixWeights);

  private:
    CGibbsDP& g_;
    // Work arrays reused for every sequence and module.
    std::vector<double> mixPrefixWork, windowWork, forwardWork, siteForwardWork;
    std::vector<double> candidateWork, logMixWork;
    // Per sequence, n x K: LogSum of the two strands' motif log-likelihoods of
    // the window ending at each row, filled by module sampling and read by
    // site sampling of the same iteration (rows where a site can end).
    std::vector<std::vector<double>> strandLogPr;
};
