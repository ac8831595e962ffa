/*
 * Computes, for a chunk of rows j0 .. j1-1, each motif's ratio of motif to background probability
 * for the window ending at each row, on both strands, and turns these rows into weighted site
 * terms. FillRows first builds a chunk-local table of four-letter inverse-background products and
 * points a copy of the sequence at it. It then hands each motif to the AVX2, SSE2 or scalar row
 * routine that ActivePath picks. Motif k's forward row lies in plane 2k and its reverse row in
 * plane 2k+1, with m entries each; SiteTerms reads the same layout.
 */
#include "kernel/ProbabilityRows.h"

#include "kernel/RowCore.h"
#include "kernel/VectorPath.h"

namespace kernel {

void MotifRowsScalar(const MotifRowJob& job, int from) {
    const int w = job.width;
    // For width 10, full = 2 and rest = 2. With s = j-9, bg becomes group[s] × group[s+4] ×
    // invBg[j-1] × invBg[j].
    const int full = w / kGroup;  // whole groups of letters for the background
    const int rest = w % kGroup;
    const Sequence& seq = job.seq;
    for (int j = from; j < job.j1; ++j) {
        const int s = j - w + 1;  // the window's first letter
        // 1 / background of the window: whole groups from its first letter, then the rest
        double bg = 1.0;
        if (full > 0) {
            bg = seq.invBgGroup[s];
            for (int q = 1; q < full; ++q) bg = bg * seq.invBgGroup[s + kGroup * q];
        }
        if (rest > 0) {
            double tail = seq.invBg[j - rest + 1];
            for (int u = rest - 2; u >= 0; --u) tail = tail * seq.invBg[j - u];
            bg = full > 0 ? bg * tail : tail;
        }
        // The row becomes 0 whenever the last N at or before j falls inside the window s .. j.
        const bool valid = seq.lastN[j] < s;  // no N, and not before the sequence
        // forwardCodes[s] packs letters s .. s+3, so group q reads the code at s + 4q.
        double f = job.tables[seq.forwardCodes[s]];
        for (int q = 1; q < job.groups; ++q)
            f = f * job.tables[kTableSize * q + seq.forwardCodes[s + kGroup * q]];
        f = f * bg;
        // The ratio is capped at kMaxRatio.
        f = f < kMaxRatio ? f : kMaxRatio;
        job.forward[j - job.j0] = valid ? f : 0.0;
        double r = 0.0;
        if (job.bothStrands) {
            // reverseCodes[j] packs the complements of j, j-1, j-2, j-3, so the same group tables
            // score the other strand read from j backward.
            r = job.tables[seq.reverseCodes[j]];
            for (int q = 1; q < job.groups; ++q)
                r = r * job.tables[kTableSize * q + seq.reverseCodes[j - kGroup * q]];
            r = r * bg;
            r = r < kMaxRatio ? r : kMaxRatio;
        }
        job.reverse[j - job.j0] = valid ? r : 0.0;
    }
}

void FillRows(const Model& model, const Sequence& seq, int j0, int j1, double* rows) {
    // This form allocates a fresh scratch on every call; the other form lets a caller keep one.
    std::vector<double> scratch;
    FillRows(model, seq, j0, j1, rows, &scratch);
}

void FillRows(const Model& model, const Sequence& whole, int j0, int j1, double* rows,
              std::vector<double>* groupScratch) {
    const int m = j1 - j0;
    if (m <= 0) return;
    // 1 / background of letters p .. p+kGroup-1 for every window group of
    // the chunk (from its first row's earliest window start, p >= j0 -
    // kFrontMargin), taken left to right; letters past the end count 1
    const int from = j0 - kFrontMargin;
    // The window starts reach back to j0 - kFrontMargin, so the table needs j1 - from entries.
    if (static_cast<int>(groupScratch->size()) < j1 - from)
        groupScratch->resize(j1 - from);  // grown per thread, as needed
    double* group = groupScratch->data();
    const double* ib = whole.invBg;
    const int n = whole.length;
    for (int p = from; p < j1; ++p) {
        // Positions below 0 read invBg, which holds values from -kFrontMargin on.
        double product = p < n ? ib[p] : 1.0;
        for (int u = 1; u < kGroup; ++u) product = product * (p + u < n ? ib[p + u] : 1.0);
        group[p - from] = product;
    }
    Sequence seq = whole;
    // Offsetting by `from` lets invBgGroup be indexed by sequence position, as the row routines
    // expect.
    seq.invBgGroup = group - from;
    [[maybe_unused]] const Path path = ActivePath();  // read only on x86
    for (int k = 0; k < model.motifCount; ++k) {
        MotifRowJob job;
        job.tables = model.tables.data() + model.tableOffset[k];
        job.groups = model.groups[k];
        job.width = model.widths[k];
        job.seq = seq;
        job.j0 = j0;
        job.j1 = j1;
        job.bothStrands = model.bothStrands;
        job.forward = rows + static_cast<long long>(2 * k) * m;
        job.reverse = rows + static_cast<long long>(2 * k + 1) * m;
#if defined(__x86_64__) || defined(__i386__)
        if (path == Path::kAvx2) {
            MotifRowsAvx2(job);
            continue;
        }
        if (path == Path::kSse2) {
            MotifRowsSse2(job);
            continue;
        }
#endif
        MotifRowsScalar(job, j0);
    }
}

void SiteTerms(const Model& model, const double* rows, int m, double* terms) {
    for (int k = 0; k < model.motifCount; ++k) {
        const double* f = rows + static_cast<long long>(2 * k) * m;
        const double* r = f + m;
        const double weight = model.siteWeight[k];
        double* out = terms + static_cast<long long>(k) * m;
        if (model.bothStrands) {
            // With both strands, the weight is already pi_k / 2.
            for (int i = 0; i < m; ++i) out[i] = (f[i] + r[i]) * weight;
        } else {
            for (int i = 0; i < m; ++i) out[i] = f[i] * weight;
        }
    }
}

}  // namespace kernel
