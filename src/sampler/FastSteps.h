// The per-position steps of --fast: the likelihood rows, the module forward
// recursion with the odds of every module end, the site recursion with the
// candidates' probabilities, and the sequences' log-likelihood, all from the
// probability-space kernel (src/kernel). The sweep owns one for a --fast run
// and calls it once per sequence or module window; the draws that read its
// values are the sampler's own, in the same order as without --fast.
#pragma once

#include <vector>

#include "kernel/ModuleRecursion.h"
#include "kernel/SequenceArrays.h"
#include "kernel/SiteRecursion.h"

class CGibbsDP;

class FastSteps {
  public:
    // The kernel's arrays of every sequence, from its codes and the
    // background probability of each of its letters (whatever the run's
    // background model), and scratch for `threads` threads.
    FastSteps(const CGibbsDP& g, int threads);

    // The parameters of the following steps (current widths and module length).
    void SetParameters(const CGibbsDP& g, double x, const double* mixWeights, double** motifProb);

    // Module sampling's values of sequence s (n > 0 letters), on thread
    // `thread`: the prefix values (g x 2^gExp) and the odds of every
    // candidate module end, arrays of n.
    void ModuleValues(int s, int thread, double* g, int* gExp, double* odds);

    // The draw of the modules of sequence s from them.
    void DrawModules(CGibbsDP& sampler, int s, const double* odds, const double* g, const int* gExp,
                     int* lengthMove) const;

    // The candidates' cumulative probabilities of the module window of n
    // letters from b in sequence s (row t at cumulative + t x candidates).
    void WindowCandidates(int s, int b, int n, int thread, double* cumulative);

    // ln P(sequence s | module model); 0 for an empty sequence.
    double LogLikelihood(int s, int thread);

  private:
    struct ThreadWork {
        kernel::Work kernel;
        std::vector<double> h;  // a module window's forward values
        std::vector<int> hExp;
    };

    std::vector<kernel::SequenceArrays> arrays_;
    std::vector<ThreadWork> work_;
    std::vector<const double*> theta_;
    kernel::Model model_;
};
