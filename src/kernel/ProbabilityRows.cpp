#include "kernel/ProbabilityRows.h"

#include <algorithm>

#include "kernel/RowCore.h"
#include "kernel/VectorPath.h"

namespace kernel {

void MotifRowsScalar(const MotifRowJob& job, int from) {
    const int w = job.width;
    const int full = w / kGroup;  // whole groups of letters for the background
    const int rest = w % kGroup;
    const double* ib = job.invBg;
    for (int j = from; j < job.j1; ++j) {
        const int rel = j - job.base;
        const int s = rel - w + 1;  // the window's first letter
        // 1 / background of the window: whole groups from its first letter, then the rest
        double bg = 1.0;
        if (full > 0) {
            bg = job.invBgGroup[s];
            for (int q = 1; q < full; ++q) bg = bg * job.invBgGroup[s + kGroup * q];
        }
        if (rest > 0) {
            double tail = ib[rel - rest + 1];
            for (int u = rest - 2; u >= 0; --u) tail = tail * ib[rel - u];
            bg = full > 0 ? bg * tail : tail;
        }
        const bool valid = job.lastN[j] < j - w + 1;  // no N, and not before the sequence
        double f = job.tables[job.forwardCodes[s]];
        for (int q = 1; q < job.groups; ++q)
            f = f * job.tables[kTableSize * q + job.forwardCodes[s + kGroup * q]];
        f = f * bg;
        f = f < kMaxRatio ? f : kMaxRatio;
        job.forward[j - job.j0] = valid ? f : 0.0;
        double r = 0.0;
        if (job.bothStrands) {
            r = job.tables[job.reverseCodes[rel]];
            for (int q = 1; q < job.groups; ++q)
                r = r * job.tables[kTableSize * q + job.reverseCodes[rel - kGroup * q]];
            r = r * bg;
            r = r < kMaxRatio ? r : kMaxRatio;
        }
        job.reverse[j - job.j0] = valid ? r : 0.0;
    }
}

namespace {

// The chunk's buffers for rows j0 .. j1-1, from `margin` letters before j0
// to kGroup - 1 letters past j1; letters outside the sequence have code 0
// and background 1 (their windows are masked). Returns the position of
// index 0.
int PrepareChunk(const Sequence& seq, int j0, int j1, int margin, Work& work) {
    const int base = j0 - margin;
    const int size = j1 + kGroup - 1 - base;
    if (static_cast<int>(work.forwardCodes.size()) < size) {
        work.forwardCodes.resize(size);
        work.reverseCodes.resize(size);
        work.invBg.resize(size);
        work.invBgGroup.resize(size);
    }
    const int n = seq.length;
    const std::uint8_t* __restrict code = seq.code;
    const std::uint8_t* __restrict rcCode = seq.rcCode;
    const double* __restrict invBg = seq.invBg;
    std::uint8_t* __restrict fc = work.forwardCodes.data();
    std::uint8_t* __restrict rcs = work.reverseCodes.data();
    double* __restrict ib = work.invBg.data();
    double* __restrict ibg = work.invBgGroup.data();
    auto inside = [n](int p) { return p >= 0 && p < n; };
    auto edge = [&](int i) {
        const int p = base + i;
        int f = 0, r = 0;
        double b = 1.0;
        for (int u = 0; u < kGroup; ++u) {
            f = 4 * f + (inside(p + u) ? code[p + u] : 0);
            r = 4 * r + (inside(p - u) ? rcCode[p - u] : 0);
            const double v = inside(p + u) ? invBg[p + u] : 1.0;
            b = u == 0 ? v : b * v;
        }
        fc[i] = static_cast<std::uint8_t>(f);
        rcs[i] = static_cast<std::uint8_t>(r);
        ib[i] = inside(p) ? invBg[p] : 1.0;
        ibg[i] = b;
    };
    // indices whose letters p - kGroup + 1 .. p + kGroup - 1 all lie inside the sequence
    const int from = std::min(size, std::max(0, kGroup - 1 - base));
    const int to = std::max(from, std::min(size, n - kGroup + 1 - base));
    for (int i = 0; i < from; ++i) edge(i);
    const std::uint8_t* cp = code + base;  // at the chunk's indices
    const std::uint8_t* rp = rcCode + base;
    const double* bp = invBg + base;
    for (int i = from; i < to; ++i) {  // one type per loop, so the compiler vectorises each
        fc[i] = static_cast<std::uint8_t>(64 * cp[i] + 16 * cp[i + 1] + 4 * cp[i + 2] + cp[i + 3]);
        rcs[i] = static_cast<std::uint8_t>(64 * rp[i] + 16 * rp[i - 1] + 4 * rp[i - 2] + rp[i - 3]);
    }
    for (int i = from; i < to; ++i) {
        ib[i] = bp[i];
        ibg[i] = bp[i] * bp[i + 1] * bp[i + 2] * bp[i + 3];
    }
    for (int i = to; i < size; ++i) edge(i);
    return base;
}
static_assert(kGroup == 4, "PrepareChunk's inner loops are written for groups of four letters");

}  // namespace

void FillRows(const Model& model, const Sequence& seq, int j0, int j1, Work& work, double* rows) {
    const int m = j1 - j0;
    if (m <= 0) return;
    const int margin = model.maxWidth + kGroup;
    const int base = PrepareChunk(seq, j0, j1, margin, work);
    const Path path = ActivePath();
    for (int k = 0; k < model.motifCount; ++k) {
        MotifRowJob job;
        job.tables = model.tables.data() + model.tableOffset[k];
        job.groups = model.groups[k];
        job.width = model.widths[k];
        job.forwardCodes = work.forwardCodes.data();
        job.reverseCodes = work.reverseCodes.data();
        job.invBg = work.invBg.data();
        job.invBgGroup = work.invBgGroup.data();
        job.lastN = seq.lastN;
        job.base = base;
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
            for (int i = 0; i < m; ++i) out[i] = (f[i] + r[i]) * weight;
        } else {
            for (int i = 0; i < m; ++i) out[i] = f[i] * weight;
        }
    }
}

}  // namespace kernel
