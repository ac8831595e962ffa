#include "kernel/ModuleRecursion.h"

#include <algorithm>

#include "kernel/MixtureStep.h"
#include "kernel/ProbabilityRows.h"
#include "kernel/ScaledValues.h"

namespace kernel {

namespace {

// f_i for i >= a-1: a background letter after f_{i-1} (times 1 - x), or a
// module of a letters after f_{i-a} (times x g_i / g_{i-a}), both in the scale
// of the larger; the module's term and the sum, in that scale, go to *ending
// and *total for the odds.
// before and beforeExp: f_{i-1} (1 and 0 for i = 0), carried in registers.
inline void ForwardStep(int i, int a, double x, double notX, double before, long long beforeExp,
                        const double* g, const int* ge, double* f, int* fe, double* ending,
                        double* total) {
    const int p = i - a;  // the prefix before the module
    const double prefixF = p >= 0 ? f[p] : 1.0;
    const double prefixG = p >= 0 ? g[p] : 1.0;
    if (p >= 0 && beforeExp == fe[p] && ge[i] == ge[p] && prefixG > 0.0) {  // one scale
        const double module = (prefixF * x) * (g[i] / prefixG);
        const double v = before * notX + module;
        *ending = module;
        *total = v;
        Store(v, beforeExp, &f[i], &fe[i]);
        return;
    }
    double module = 0.0;
    long long moduleExp = kZeroExp;
    if (prefixF > 0.0 && prefixG > 0.0 && g[i] > 0.0 && x > 0.0) {
        module = (prefixF * x) * (g[i] / prefixG);
        moduleExp = p >= 0 ? static_cast<long long>(fe[p]) + ge[i] - ge[p] : ge[i];
    }
    const long long eref = std::max(beforeExp, moduleExp);
    *ending = module * Pow2(moduleExp - eref);
    *total = before * (notX * Pow2(beforeExp - eref)) + *ending;
    Store(*total, eref, &f[i], &fe[i]);
}

}  // namespace

double ModuleForward(const Model& model, const Sequence& seq, Work& work, const ModuleArrays& out) {
    const int n = seq.length;
    if (n <= 0) return 0.0;
    const int K = model.motifCount;
    const int a = std::max(1, std::min(model.moduleLength, n));
    const std::size_t chunk = static_cast<std::size_t>(std::min(n, kChunkRows));
    if (work.rows.size() < 2 * K * chunk) work.rows.resize(2 * K * chunk);
    if (work.siteTerms.size() < K * chunk) work.siteTerms.resize(K * chunk);
    if (work.ending.size() < chunk) {
        work.ending.resize(chunk);
        work.total.resize(chunk);
    }
    double* g = out.g;
    int* ge = out.gExp;
    double* f = out.f;
    int* fe = out.fExp;
    const int* widths = model.widths.data();
    const int wMax = model.maxWidth;
    int gChanged = 0;  // the last position whose exponent differs from its predecessor's
    double gPrev = 1.0, fPrev = 1.0;  // g_{i-1} and f_{i-1}, with their exponents
    int gPrevExp = 0, fPrevExp = 0;
    for (int j0 = 0; j0 < n; j0 += kChunkRows) {
        const int j1 = std::min(n, j0 + kChunkRows);
        const int m = j1 - j0;
        FillRows(model, seq, j0, j1, work, work.rows.data());
        SiteTerms(model, work.rows.data(), m, work.siteTerms.data());
        const double* terms = work.siteTerms.data();
        for (int i = j0; i < j1; ++i) {
            if (i == 0) {  // no site ends at the first letter
                Store(model.piBg, 0, &g[0], &ge[0]);
            } else if (i - wMax >= gChanged) {
                MixtureStepPlain(g, i, gPrev, gPrevExp, model.piBg, terms + (i - j0), m, widths, K,
                                 &g[i], &ge[i]);
            } else {
                MixtureStepScaled(g, ge, i, gPrev, gPrevExp, model.piBg, terms + (i - j0), m,
                                  widths, K, &g[i], &ge[i]);
            }
            if (i > 0 && ge[i] != gPrevExp) gChanged = i;
            gPrev = g[i];
            gPrevExp = ge[i];
            if (i <= a - 2) {  // no module can end yet: letters 0 .. i are background
                f[i] = 1.0;
                fe[i] = 0;
            } else {
                ForwardStep(i, a, model.x, model.notX, fPrev, fPrevExp, g, ge, f, fe,
                            &work.ending[i - j0], &work.total[i - j0]);
            }
            fPrev = f[i];
            fPrevExp = fe[i];
        }
        if (!out.odds) continue;
        const double* ending = work.ending.data();
        const double* total = work.total.data();
        double* odds = out.odds + j0;
        for (int r = std::max(0, a - 1 - j0); r < m; ++r) {
            const double o = total[r] > 0.0 ? ending[r] / total[r] : 0.0;
            odds[r] = o > kNegligible ? o : -1.0;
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
