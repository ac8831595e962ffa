// The sampler object: the steps of the algorithm as member functions, over
// the settings and the inputs of a run (read only) and the sampler's state
// (the only thing they change). It holds no work arrays: whoever runs the
// loop over the sequences owns them (SequenceSweep, or ReferenceSteps).
//
// Conventions: positions count from 0 in forward-strand coordinates for sites
// on either strand; probabilities are carried as natural logarithms;
// kLogImpossible (-2000) marks a window no site can occupy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CString.h"
#include "model/MotifMatrices.h"
#include "model/RunInputs.h"
#include "model/RunLogs.h"
#include "model/RunWork.h"
#include "model/SamplerState.h"
#include "settings/Settings.h"

// The proposal of the model-odds estimate (ShrinkCount): the Beta shapes of
// the module start probability, the Dirichlet shapes of the mixture weights
// (K + 1) and of every motif column (per motif, width x 4).
struct OddsProposal {
    int moduleCount = 0;
    int totalLength = 0;
    std::vector<int> mixture;
    std::vector<std::vector<int>> columns;
};

class CGibbsDP {
  public:
    // The sampler of a run: it reads the settings and the inputs, which must
    // outlive it, and changes its own state only.
    CGibbsDP(const ModelSettings& settings, const RunInputs& inputs);
    CGibbsDP(const CGibbsDP&) = delete;
    CGibbsDP& operator=(const CGibbsDP&) = delete;

    const ModelSettings& settings;
    const RunInputs& inputs;
    SamplerState state;

    // A sampled module length: -d, never with -s.
    bool LengthSampled() const { return settings.fixModuleLength == 0 && !settings.independent; }
    // The run's log, exp and log-factorial (model/RunLogs.h).
    const LogFunctions& Logs() const { return RunLogFunctions(settings); }
    // Letters between two module-length steps.
    static constexpr int lengthStep = 10;
    // The run prints a progress line after every iteration that is a multiple of this.
    static constexpr int kProgressLineEvery = 50;

    // ---- sampler state and site lists ----
    void Initialize();
    void RandPickSite();
    static void AddSite(SiteList& list, const SITEINFO& site);
    static void CopySample(const SiteLists& from, SiteLists& to);
    static void CopySample(const MotifSites& from, MotifSites& to);
    // Module coverage: the sum over all modules of min(L, n_s).
    long long ModuleCoverage() const;

    // ---- background model ----
    double CalLogBgPr(const CString& word) const;
    // Same as CalLogBgPr on m forward letters given by their base codes.
    double CalLogBgPrCodes(const std::uint8_t* codes, int m) const;
    void CalLogBgPrPos(double** posLogPr, const int* seqLengths) const;
    // The same values into rows of any stride: slot `slot` of row j of
    // sequence s is rows[s][j x stride + slot].
    void CalLogBgPrRows(double** rows, const int* seqLengths, int stride, int slot) const;
    double WindowLogBg(int s, int pos, int m) const;
    double SiteLogBg(int s, const SITEINFO& site) const;

    // ---- motif likelihood tables ----
    void CalLogPrPos(double** posLogPr, const int* seqLengths, double** motifProb) const;
    double CalLogMotifPr(CString word, const double* matrix) const;
    // ln of every matrix entry, motif k's at logTheta + offset[k].
    void LogMatrices(double** motifProb, std::vector<double>* logTheta,
                     std::vector<int>* offset) const;
    // The motif slots of rows j0 .. j1-1 of sequence s into rows (row j at
    // rows + (j - j0) x (2K + 1)), as CalLogPrPos fills them.
    void FillMotifRows(int s, int j0, int j1, const double* logTheta, const int* offset,
                       double* rows) const;

    // ---- motif parameter update ----
    void UpdateParameters(double* moduleStartProb, double* mixWeights, double** motifProb);
    void SampleParameters(double* moduleStartProb, double* mixWeights, double** motifProb);
    int CountModule(const std::vector<MODULEINFO>& records) const;
    void ReadInputPWM(MotifMatrices& motifProb);

    // ---- module sampling ----
    // (The one-thread recursions over whole tables, with their work arrays,
    // are sampler/ReferenceSteps; runs take these values from the sweep.)
    void ExcludeCurSeq(int s);
    void ModuleOdds(int n, double logX, const double* G, const double* F, double* odds) const;
    void DrawModules(int s, int n, const double* odds, const double* G, int* lengthMove);
    // ln of each mixture weight into out (K + 1 values).
    void LogMixWeights(const double* mixWeights, double* out) const;

    // ---- site sampling ----
    void SiteCandidates(const double* row, const double* H, int t, const double* logPi,
                        double* cumulative) const;
    void DrawSites(int s, int b, int n, const double* cumulative);

    // ---- module length update ----
    void UpdateModuleLength(int lengthMove);

    // ---- cost per motif site ----
    void ApplySiteCost(double* mixWeights) const;
    double SiteCostLogPr() const;

    // ---- posterior score and count matrices ----
    int CalWeightMat(const MotifSites& siteLists, int* counts, int w) const;
    double CalBayesianScore(int M, long long coverage, const int* n,
                            const std::vector<std::vector<int>>& c, const int* w,
                            double bgSum) const;
    double CalLogPostPrSample();

    // ---- motif width and phase-shift moves ----
    void UpdateWidth(int k);
    void PhaseShift(int k);
    void CheckBoundary(const MotifSites& lists, bool* out) const;
    double CalLogPCondPW(long long a, long long b, int w, const int* counts, double bgSum) const;
    bool MH(double oldScore, double newScore, double extra);

    // ---- posterior tallies ----
    void SetZerosMD(Tallies& tallies) const;
    void RecordMD(Tallies& tallies) const;
    void SumNeighborMD(Tallies& tallies) const;
    void DeleteMD(Tallies& tallies) const;

    // ---- final widths, sites and module count ----
    void InferModule(const Tallies& tallies);
    void FindOptimum(const Tallies& tallies, int D);

    // ---- site alignment ----
    void AlignSites();

    // ---- model odds ----
    // The log-likelihood of every sequence under a drawn parameter set (start
    // probability, mixture weights, matrices at the current widths).
    using DataLogLikelihood =
        std::function<double(double x, double* mixWeights, double** motifProb)>;
    // Draws the parameter sets into the run's holders x, mixWeights and
    // motifProb and takes their likelihoods from logLikelihood.
    double ISforBF(double* x, double* mixWeights, MotifMatrices& motifProb,
                   const DataLogLikelihood& logLikelihood);
    double CalLogNullModel() const;
    OddsProposal ShrinkCount(double f) const;
    double ProposeParameter(const OddsProposal& proposal, double* x, double* mixWeights,
                            double** motifProb) const;
};
