// One parameter set of the module model, prepared for the kernel's loops.
#pragma once

#include <vector>

#include "kernel/KernelInputs.h"

namespace kernel {

class Model {
  public:
    // Prepares p: the products of the motif matrices' entries kGroup columns
    // at a time, the site weights and the module parameters. Entries of a
    // matrix are clamped to [0, 1], x to [0, 1]; a mixture weight that is not
    // positive counts as 1e-200 (as its logarithm does in the faithful
    // kernel) and one above 1 as 1; a width is clamped to [1, kMaxWidth]. Reuses its storage: no
    // allocation once a parameter set of the same shape has been seen.
    void Set(const Parameters& p);

    int motifCount = 0;
    int moduleLength = 0;
    bool bothStrands = true;
    int minWidth = 1;  // smallest motif width (1 when there is no motif)
    int maxWidth = 1;
    double x = 0.0;     // module start probability
    double notX = 1.0;  // 1 - x
    double piBg = 1.0;  // background weight inside modules
    std::vector<int> widths;
    // Motif k's window of w letters is read in ceil(w / kGroup) groups of
    // kGroup columns; group q's table holds at index 64a + 16b + 4c + d (the
    // group's letter codes) the product theta[4q][a] theta[4q+1][b]
    // theta[4q+2][c] theta[4q+3][d], taken in that order, columns past the
    // width counting as 1; it lies at tables[tableOffset[k] + kTableSize q].
    std::vector<int> groups;
    std::vector<int> tableOffset;
    std::vector<double> tables;
    // Weight of a motif-k site in the in-module mixture: pi_k x 1/2 with both
    // strands (each strand has probability one half), pi_k with one.
    std::vector<double> siteWeight;
};

}  // namespace kernel
