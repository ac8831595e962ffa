#include "kernel/ProbabilityRows.h"

#include <algorithm>

#include "kernel/RowCore.h"
#include "kernel/VectorPath.h"

namespace kernel {

void MotifRowsScalar(const MotifRowJob& job, int from) {
    const int w = job.width;
    const int full = w / 3;  // whole triples of letters for the background
    const int rest = w % 3;
    for (int j = from; j < job.j1; ++j) {
        const int rel = j - job.base;
        const int s = rel - w + 1;  // the window's first letter
        double bg;
        if (full > 0) {
            bg = job.invBg3[s];
            for (int q = 1; q < full; ++q) bg = bg * job.invBg3[s + 3 * q];
            if (rest == 1) bg = bg * job.invBg[rel];
            if (rest == 2) bg = bg * (job.invBg[rel - 1] * job.invBg[rel]);
        } else {
            bg = rest == 1 ? job.invBg[rel] : job.invBg[rel - 1] * job.invBg[rel];
        }
        const bool valid = job.lastN[j] < j - w + 1;  // no N, and not before the sequence
        double f = job.tables[job.forward3[s]];
        for (int q = 1; q < job.triples; ++q) f = f * job.tables[64 * q + job.forward3[s + 3 * q]];
        f = f * bg;
        f = f < kMaxRatio ? f : kMaxRatio;
        job.forward[j - job.j0] = valid ? f : 0.0;
        double r = 0.0;
        if (job.bothStrands) {
            r = job.tables[job.reverse3[rel]];
            for (int q = 1; q < job.triples; ++q)
                r = r * job.tables[64 * q + job.reverse3[rel - 3 * q]];
            r = r * bg;
            r = r < kMaxRatio ? r : kMaxRatio;
        }
        job.reverse[j - job.j0] = valid ? r : 0.0;
    }
}

namespace {

// The chunk's buffers for rows j0 .. j1-1, from `margin` letters before j0
// to two letters past j1; letters outside the sequence have code 0 and
// background 1 (their windows are masked).
int PrepareChunk(const Sequence& seq, int j0, int j1, int margin, Work& work) {
    const int base = j0 - margin;
    const int size = j1 + 2 - base;
    if (static_cast<int>(work.code.size()) < size) {
        work.code.resize(size);
        work.rcCode.resize(size);
        work.forward3.resize(size);
        work.reverse3.resize(size);
        work.invBg.resize(size);
        work.invBg3.resize(size);
    }
    std::uint8_t* c = work.code.data();
    std::uint8_t* rc = work.rcCode.data();
    double* ib = work.invBg.data();
    for (int i = 0; i < size; ++i) {
        const int p = base + i;
        const bool inside = p >= 0 && p < seq.length;
        c[i] = inside ? seq.code[p] : 0;
        rc[i] = inside ? seq.rcCode[p] : 0;
        ib[i] = inside ? seq.invBg[p] : 1.0;
    }
    std::uint8_t* f3 = work.forward3.data();
    std::uint8_t* r3 = work.reverse3.data();
    double* ib3 = work.invBg3.data();
    for (int i = 0; i + 2 < size; ++i) {
        f3[i] = static_cast<std::uint8_t>(16 * c[i] + 4 * c[i + 1] + c[i + 2]);
        ib3[i] = ib[i] * ib[i + 1] * ib[i + 2];
    }
    r3[0] = r3[1] = 0;
    for (int i = 2; i < size; ++i)
        r3[i] = static_cast<std::uint8_t>(16 * rc[i] + 4 * rc[i - 1] + rc[i - 2]);
    return base;
}

}  // namespace

void FillRows(const Model& model, const Sequence& seq, int j0, int j1, Work& work, double* rows) {
    const int m = j1 - j0;
    if (m <= 0) return;
    const int margin = model.maxWidth + 2;
    const int base = PrepareChunk(seq, j0, j1, margin, work);
    const Path path = ActivePath();
    for (int k = 0; k < model.motifCount; ++k) {
        MotifRowJob job;
        job.tables = model.tables.data() + model.tableOffset[k];
        job.triples = model.triples[k];
        job.width = model.widths[k];
        job.forward3 = work.forward3.data();
        job.reverse3 = work.reverse3.data();
        job.invBg = work.invBg.data();
        job.invBg3 = work.invBg3.data();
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
