/*
 * Runs the site recursion over a module window chunk by chunk: FillRows and SiteTerms put the
 * chunk's rows and per-motif terms in Work, a mixture step advances h one position at a time, and
 * only then are the chunk's candidate probabilities summed, since they read h_t and earlier h
 * values that may lie in previous chunks. The scalar candidate loop covers the first positions;
 * the active vector path takes the rest with the same arithmetic.
 */
#include "kernel/SiteRecursion.h"

#include <algorithm>

#include "kernel/CandidateCore.h"
#include "kernel/MixtureStep.h"
#include "kernel/ModuleRecursion.h"
#include "kernel/ProbabilityRows.h"
#include "kernel/ScaledValues.h"
#include "kernel/VectorPath.h"

namespace kernel {

void CandidatesScalar(const CandidateJob& job, int from, int to) {
    const int K = job.motifCount;
    const int strands = job.strands;
    const double* h = job.h;
    const int* hExp = job.hExp;
    for (int t = from; t < to; ++t) {
        const int row = t - job.t0;
        // A non-positive h_t gives inverse 0 rather than a division by zero.
        const double inverse = h[t] > 0.0 ? 1.0 / h[t] : 0.0;
        double running = 0.0;
        double* out = job.cumulative + static_cast<long long>(t) * K * strands;
        for (int k = 0; k < K; ++k) {
            const int w = job.widths[k];
            // the prefix before the site, in the scale of h_t: h_{t-w} x 2^(e_{t-w} - e_t)
            double prefix = 0.0;
            double scale = 0.0;
            if (t >= w) {
                prefix = h[t - w];
                scale = Pow2(hExp[t - w] - hExp[t]);
            } else if (t == w - 1) {
                prefix = 1.0;
                scale = Pow2(-hExp[t]);
            }
            const double weight = job.siteWeight[k];
            for (int d = 0; d < strands; ++d) {
                const double r = job.rows[(2 * k + d) * job.stride + row];
                // Products in this fixed order, which the vector loops repeat per lane.
                double p = (((weight * r) * prefix) * inverse) * scale;
                p = p >= kNegligible ? p : 0.0;
                running = running + p;
                // Cumulative over all candidates at t: with K = 2 and both strands, out[3] is the
                // sum of all four.
                out[k * strands + d] = running;
            }
        }
    }
}

void SiteWindow(const Model& model, const Sequence& seq, int b, int n, Work& work, double* h,
                int* hExp, double* cumulative) {
    if (n <= 0) return;
    const int K = model.motifCount;
    const int strands = model.bothStrands ? 2 : 1;
    const int wMin = model.minWidth;
    const std::size_t chunk = static_cast<std::size_t>(std::min(n, kChunkRows));
    // Sized once for the largest chunk, so the row pointers taken in the loop stay valid
    // throughout.
    if (work.rows.size() < 2 * K * chunk) work.rows.resize(2 * K * chunk);
    if (work.siteTerms.size() < K * chunk) work.siteTerms.resize(K * chunk);
    const int* widths = model.widths.data();
    const double piBg = model.piBg;
    const int wMax = model.maxWidth;
    const Track track{h, hExp, -1};
    [[maybe_unused]] const Path path = ActivePath();  // read only on x86
    int hChanged = 0;    // the last position whose exponent differs from its predecessor's
    double hPrev = 1.0;  // h_{t-1} and its exponent
    int hPrevExp = 0;
    for (int t0 = 0; t0 < n; t0 += kChunkRows) {
        const int t1 = std::min(n, t0 + kChunkRows);
        const int m = t1 - t0;
        const double* rows = work.rows.data();
        const double* terms = work.siteTerms.data();
        FillRows(model, seq, b + t0, b + t1, work.rows.data(), &work.groups);
        SiteTerms(model, rows, m, work.siteTerms.data());
        for (int t = t0; t < t1; ++t) {
            const int row = t - t0;
            if (t == 0) {  // the window's first letter: no site, no weight
                h[0] = 1.0;
                hExp[0] = 0;
            } else {
                const double c = t + 1 >= wMin ? piBg : 1.0;
                // Every h from hChanged on shares one exponent; when h_{t-wMax} .. h_{t-1} all lie
                // there, the plain step is taken, else the scaled one.
                if (t - wMax >= hChanged) {
                    MixtureStepPlain(track, t, hPrev, hPrevExp, c, terms + row, m, widths, K);
                } else {
                    MixtureStepScaled(track, t, hPrev, hPrevExp, c, terms + row, m, widths, K);
                }
                if (hExp[t] != hPrevExp) hChanged = t;
            }
            // Carried across chunks as the next position's predecessor.
            hPrev = h[t];
            hPrevExp = hExp[t];
        }
        // the candidates of every position of the chunk where a site can end
        CandidateJob job;
        job.h = h;
        job.hExp = hExp;
        job.rows = rows;
        job.stride = m;
        job.t0 = t0;
        job.widths = widths;
        job.siteWeight = model.siteWeight.data();
        job.motifCount = K;
        job.strands = strands;
        job.cumulative = cumulative;
        const int first = std::max(t0, wMin - 1);
        // The vector loops read h[t - w] with no bounds test, so they start only at t >= wMax;
        // earlier positions go to the scalar loop's branches.
        const int vectorFrom = std::min(t1, std::max(first, wMax));
        CandidatesScalar(job, first, vectorFrom);
#if defined(__x86_64__) || defined(__i386__)
        if (path == Path::kAvx2) {
            CandidatesAvx2(job, vectorFrom, t1);
            // The vector loops finish their own tail, so the scalar call below is skipped.
            continue;
        }
        if (path == Path::kSse2) {
            CandidatesSse2(job, vectorFrom, t1);
            continue;
        }
#endif
        CandidatesScalar(job, vectorFrom, t1);
    }
}

}  // namespace kernel
