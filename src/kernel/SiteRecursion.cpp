#include "kernel/SiteRecursion.h"

#include <algorithm>

#include "kernel/ModuleRecursion.h"
#include "kernel/ProbabilityRows.h"
#include "kernel/ScaledValues.h"

namespace kernel {

void SiteWindow(const Model& model, const Sequence& seq, int b, int n, Work& work, double* h,
                int* hExp, double* cumulative) {
    if (n <= 0) return;
    const int K = model.motifCount;
    const int strands = model.bothStrands ? 2 : 1;
    const int candidates = K * strands;
    const int wMin = model.minWidth;
    const std::size_t chunk = static_cast<std::size_t>(std::min(n, kChunkRows));
    if (work.rows.size() < 2 * K * chunk) work.rows.resize(2 * K * chunk);
    if (work.siteTerms.size() < K * chunk) work.siteTerms.resize(K * chunk);
    const int* widths = model.widths.data();
    const double piBg = model.piBg;
    for (int t0 = 0; t0 < n; t0 += kChunkRows) {
        const int t1 = std::min(n, t0 + kChunkRows);
        const int m = t1 - t0;
        const double* rows = work.rows.data();
        const double* terms = work.siteTerms.data();
        FillRows(model, seq, b + t0, b + t1, work, work.rows.data());
        SiteTerms(model, rows, m, work.siteTerms.data());
        for (int t = t0; t < t1; ++t) {
            const int row = t - t0;
            if (t == 0) {
                h[0] = 1.0;
                hExp[0] = 0;
            } else {
                long long eref = hExp[t - 1];
                for (int k = 0; k < K; ++k) {
                    const int lag = t - widths[k];
                    if (lag < -1 || !(terms[k * m + row] > 0.0)) continue;
                    const long long e = lag >= 0 ? hExp[lag] : 0;
                    if (e > eref) eref = e;
                }
                double sites = 0.0;
                for (int k = 0; k < K; ++k) {
                    const double s = terms[k * m + row];
                    const int lag = t - widths[k];
                    if (lag < -1 || !(s > 0.0)) continue;
                    const double prefix = lag >= 0 ? h[lag] * Pow2(hExp[lag] - eref) : Pow2(-eref);
                    sites = sites + s * prefix;
                }
                const double background = t + 1 >= wMin ? piBg : 1.0;
                const double v = h[t - 1] * (Pow2(hExp[t - 1] - eref) * background) + sites;
                Store(v, eref, &h[t], &hExp[t]);
            }
            if (t < wMin - 1) continue;
            const double inverse = h[t] > 0.0 ? 1.0 / h[t] : 0.0;
            double running = 0.0;
            double* out = cumulative + static_cast<long long>(t) * candidates;
            for (int k = 0; k < K; ++k) {
                const int w = widths[k];
                const double weight = model.siteWeight[k];
                for (int d = 0; d < strands; ++d) {
                    const double r = rows[(2 * k + d) * m + row];
                    double p = 0.0;
                    if (t >= w) {
                        p = (((weight * r) * h[t - w]) * inverse) *
                            Pow2(static_cast<long long>(hExp[t - w]) - hExp[t]);
                    } else if (t == w - 1) {
                        p = ((weight * r) * inverse) * Pow2(-static_cast<long long>(hExp[t]));
                    }
                    if (!(p >= kNegligible)) p = 0.0;
                    running = running + p;
                    out[k * strands + d] = running;
                }
            }
        }
    }
}

}  // namespace kernel
