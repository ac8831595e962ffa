// Posterior tallies over the recorded iterations: site starts per position,
// motif and strand; motif widths; module coverage per position.

#include <algorithm>
#include <climits>
#include <vector>

#include "model/GibbsDP.h"

// SetZerosMD: makes each sequence's rows (n_s x 2K site counters, n_s module
// counters) and zeroes all three stores.
void CGibbsDP::SetZerosMD(Tallies& tallies) const {
    const int K = settings.motifCount;
    tallies.siteTally.resize(inputs.seqCount);
    tallies.moduleTally.resize(inputs.seqCount);
    for (int s = 0; s < inputs.seqCount; ++s) {
        const std::size_t n = static_cast<std::size_t>(inputs.seqs[s].GetLength());
        tallies.siteTally[s].assign(n * 2 * K, 0);
        tallies.moduleTally[s].assign(n, 0);
    }
    tallies.widthTally.assign(static_cast<std::size_t>(K) * kWidthBins, 0);
}

// RecordMD: adds the current sample. Every position of every module (none
// with -s), every site at its start, motif and strand (0 forward, 1 reverse),
// and every motif's width.
void CGibbsDP::RecordMD(Tallies& tallies) const {
    const int K = settings.motifCount;
    std::vector<std::vector<int>>& siteTally = tallies.siteTally;
    std::vector<std::vector<int>>& moduleTally = tallies.moduleTally;
    if (!settings.independent) {
        for (int s = 0; s < inputs.seqCount; ++s) {
            const int n = inputs.seqs[s].GetLength();
            const int m = std::min(state.moduleLength, n);
            for (int j = 0; j < state.modules[s].moduleNum(); ++j) {
                const int st = state.modules[s].moduleStarts[j];
                for (int p = std::max(st, 0); p < std::min(st + m, n); ++p) ++moduleTally[s][p];
            }
        }
    }
    for (int k = 0; k < K; ++k) {
        for (int s = 0; s < inputs.seqCount; ++s) {
            const int n = inputs.seqs[s].GetLength();
            for (const SITEINFO& site : state.curSites[k][s]) {
                if (site.pos < 0 || site.pos >= n) continue;
                const int d = site.strand == 1 ? 0 : 1;
                ++siteTally[s][(static_cast<long long>(site.pos) * K + k) * 2 + d];
            }
        }
        if (state.widths[k] >= 0 && state.widths[k] < kWidthBins)
            ++tallies.widthTally[k * kWidthBins + state.widths[k]];
    }
}

// SumNeighborMD: for every site count above 5% of the recorded iterations,
// moves the counts of its window (2 positions before to 5 after, both strands
// of the motif when both are searched) into the window's strongest cell, so a
// site sampled at slightly shifted positions or on the other strand counts
// once. Ties keep the centre. Works in place, column by column.
void CGibbsDP::SumNeighborMD(Tallies& tallies) const {
    const int K = settings.motifCount;
    const int columns = 2 * K;
    const int R = settings.maxIter - settings.burnIn;
    if (R <= 0) return;
    const double trigger = 0.05 * R;
    for (int c = 0; c < columns; ++c) {
        if (!settings.bothStrands && c % 2 == 1) continue;
        const int c0 = settings.bothStrands ? (c % 2 == 1 ? c - 1 : c) : c;
        const int c1 = settings.bothStrands ? c0 + 1 : c;
        for (int s = 0; s < inputs.seqCount; ++s) {
            const int n = inputs.seqs[s].GetLength();
            int* tally = tallies.siteTally[s].data();
            for (int p = 0; p <= n - 3; ++p) {
                const int v = tally[static_cast<long long>(p) * columns + c];
                if (v <= trigger) continue;
                const int lo = std::max(p - 2, 0);
                const int hi = std::min(p + 5, n - 2);
                long long bestCell = static_cast<long long>(p) * columns + c;
                int bestValue = v;
                long long sum = 0;
                for (int col = c0; col <= c1; ++col) {
                    for (int q = lo; q <= hi; ++q) {
                        const long long cell = static_cast<long long>(q) * columns + col;
                        if (tally[cell] > bestValue) {
                            bestValue = tally[cell];
                            bestCell = cell;
                        }
                        sum += tally[cell];
                        tally[cell] = 0;
                    }
                }
                tally[bestCell] = static_cast<int>(std::min<long long>(sum, INT_MAX));
            }
        }
    }
}

// DeleteMD: frees the rows of the per-sequence stores and zeroes the widths.
void CGibbsDP::DeleteMD(Tallies& tallies) const {
    std::vector<std::vector<int>>().swap(tallies.siteTally);
    std::vector<std::vector<int>>().swap(tallies.moduleTally);
    tallies.widthTally.assign(tallies.widthTally.size(), 0);
}
