#include "kernel/ModuleRecursion.h"

#include <algorithm>

#include "kernel/ProbabilityRows.h"
#include "kernel/ScaledValues.h"

namespace kernel {

double ModuleForward(const Model& model, const Sequence& seq, Work& work, const ModuleArrays& out) {
    const int n = seq.length;
    if (n <= 0) return 0.0;
    const int K = model.motifCount;
    const int a = std::max(1, std::min(model.moduleLength, n));
    const std::size_t chunk = static_cast<std::size_t>(std::min(n, kChunkRows));
    if (work.rows.size() < 2 * K * chunk) work.rows.resize(2 * K * chunk);
    if (work.siteTerms.size() < K * chunk) work.siteTerms.resize(K * chunk);
    double* g = out.g;
    int* ge = out.gExp;
    double* f = out.f;
    int* fe = out.fExp;
    const int* widths = model.widths.data();
    const double x = model.x;
    const double notX = model.notX;
    const double piBg = model.piBg;
    for (int j0 = 0; j0 < n; j0 += kChunkRows) {
        const int j1 = std::min(n, j0 + kChunkRows);
        const int m = j1 - j0;
        FillRows(model, seq, j0, j1, work, work.rows.data());
        SiteTerms(model, work.rows.data(), m, work.siteTerms.data());
        const double* terms = work.siteTerms.data();  // motif k's at k m + (i - j0)
        for (int i = j0; i < j1; ++i) {
            const int row = i - j0;
            // g_i: a background letter after g_{i-1}, or a site of motif k after g_{i-w_k}
            if (i == 0) {
                Store(piBg, 0, &g[0], &ge[0]);
            } else {
                long long eref = ge[i - 1];
                for (int k = 0; k < K; ++k) {
                    const int lag = i - widths[k];
                    if (lag >= 0 && terms[k * m + row] > 0.0 && ge[lag] > eref) eref = ge[lag];
                    if (lag == -1 && terms[k * m + row] > 0.0 && 0 > eref) eref = 0;
                }
                double sites = 0.0;
                for (int k = 0; k < K; ++k) {
                    const double s = terms[k * m + row];
                    const int lag = i - widths[k];
                    if (lag < -1 || !(s > 0.0)) continue;
                    const double prefix = lag >= 0 ? g[lag] * Pow2(ge[lag] - eref) : Pow2(-eref);
                    sites = sites + s * prefix;
                }
                const double v = g[i - 1] * (Pow2(ge[i - 1] - eref) * piBg) + sites;
                Store(v, eref, &g[i], &ge[i]);
            }
            // f_i: no module can end before a-1
            if (i <= a - 2) {
                f[i] = 1.0;
                fe[i] = 0;
                continue;
            }
            const double before = i >= 1 ? f[i - 1] : 1.0;
            const long long beforeExp = i >= 1 ? fe[i - 1] : 0;
            const int p = i - a;  // the prefix before the module
            const double prefixF = p >= 0 ? f[p] : 1.0;
            const double prefixG = p >= 0 ? g[p] : 1.0;
            double module = 0.0;
            long long moduleExp = kZeroExp;
            if (prefixF > 0.0 && prefixG > 0.0 && g[i] > 0.0 && x > 0.0) {
                module = (prefixF * x) * (g[i] / prefixG);
                moduleExp = (p >= 0 ? static_cast<long long>(fe[p]) + ge[i] - ge[p] : ge[i]);
            }
            const long long eref = std::max(beforeExp, moduleExp);
            const double background = before * (notX * Pow2(beforeExp - eref));
            const double ending = module * Pow2(moduleExp - eref);
            const double v = background + ending;
            if (out.odds) {
                const double odds = v > 0.0 ? ending / v : 0.0;
                out.odds[i] = odds > kNegligible ? odds : -1.0;
            }
            Store(v, eref, &f[i], &fe[i]);
        }
    }
    return LogScaled(f[n - 1], fe[n - 1]) + seq.logBg;
}

double LogPrefixRatio(const double* g, const int* gExp, int i, int j) {
    if (j < 0) return LogScaled(g[i], gExp[i]);
    if (!(g[j] > 0.0)) return LogScaled(g[i], gExp[i]) - LogScaled(0.0, gExp[j]);
    return LogScaled(g[i] / g[j], static_cast<long long>(gExp[i]) - gExp[j]);
}

}  // namespace kernel
