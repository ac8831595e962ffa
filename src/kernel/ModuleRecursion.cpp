#include "kernel/ModuleRecursion.h"

#include <algorithm>
#include <vector>

#include "kernel/MixtureStep.h"
#include "kernel/OddsCore.h"
#include "kernel/ProbabilityRows.h"
#include "kernel/ScaledValues.h"
#include "kernel/VectorPath.h"

namespace kernel {

namespace {

// f_i for i >= a-1: a background letter after f_{i-1} (times 1 - x), or a
// module of a letters after f_{i-a} (times x g_i / g_{i-a}), both in the scale
// of the larger; the module's term and the sum, in that scale, go to *ending
// and *total for the odds. before and beforeExp: f_{i-1} (1 and 0 for i = 0),
// carried in registers.
inline void ForwardStepScaled(int i, int a, double x, double notX, double before,
                              long long beforeExp, const Track& g, const Track& f, double* ending,
                              double* total) {
    const int p = i - a;  // the prefix before the module
    const double prefixF = p >= 0 ? f.V(p) : 1.0;
    const double prefixG = p >= 0 ? g.V(p) : 1.0;
    double module = 0.0;
    long long moduleExp = kZeroExp;
    if (prefixF > 0.0 && prefixG > 0.0 && g.V(i) > 0.0 && x > 0.0) {
        module = (prefixF * x) * (g.V(i) / prefixG);
        moduleExp = p >= 0 ? static_cast<long long>(f.E(p)) + g.E(i) - g.E(p) : g.E(i);
    }
    const long long eref = std::max(beforeExp, moduleExp);
    *ending = module * Pow2(moduleExp - eref);
    *total = before * (notX * Pow2(beforeExp - eref)) + *ending;
    Store(*total, eref, &f.V(i), &f.E(i));
}

// The same where f_{i-1} and f_{i-a} share one exponent, g_i and g_{i-a}
// another, and g_{i-a} > 0: every power is 1, and the bits are those of the
// scaled form.
inline void ForwardStepPlain(int i, int a, double x, double notX, double before, int beforeExp,
                             const Track& g, const Track& f, double* ending, double* total) {
    const double module = (f.V(i - a) * x) * (g.V(i) / g.V(i - a));
    const double v = before * notX + module;
    *ending = module;
    *total = v;
    StoreInBand(v, beforeExp, &f.V(i), &f.E(i));
}

// A ring of at least `need` entries in (v, e); returns its track.
Track Ring(std::vector<double>& v, std::vector<int>& e, int need) {
    int size = 1;
    while (size < need) size *= 2;
    if (static_cast<int>(v.size()) < size) {
        v.resize(size);
        e.resize(size);
    }
    return {v.data(), e.data(), size - 1};
}

}  // namespace

void OddsScalar(const double* ending, const double* total, double* odds, int count) {
    for (int r = 0; r < count; ++r) {
        // ending <= total, and both are 0 when the total is: the odds are then 0
        const double o = ending[r] / (total[r] > 0.0 ? total[r] : 1.0);
        odds[r] = o > kNegligible ? o : -1.0;
    }
}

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
    const int wMax = model.maxWidth;
    [[maybe_unused]] const Path path = ActivePath();  // read only on x86
    // the arrays asked for, or rings that keep what the recursions read back
    const Track g = out.g ? Track{out.g, out.gExp, -1}
                          : Ring(work.prefixRing, work.prefixRingExp, std::max(a, wMax) + 1);
    const Track f =
        out.f ? Track{out.f, out.fExp, -1} : Ring(work.forwardRing, work.forwardRingExp, a + 1);
    const int* widths = model.widths.data();
    int gChanged = 0;  // the last positions whose exponent differs from their predecessor's
    int fChanged = 0;
    double gPrev = 1.0, fPrev = 1.0;  // g_{i-1} and f_{i-1}, with their exponents
    int gPrevExp = 0, fPrevExp = 0;
    for (int j0 = 0; j0 < n; j0 += kChunkRows) {
        const int j1 = std::min(n, j0 + kChunkRows);
        const int m = j1 - j0;
        FillRows(model, seq, j0, j1, work.rows.data(), &work.groups);
        SiteTerms(model, work.rows.data(), m, work.siteTerms.data());
        const double* terms = work.siteTerms.data();
        for (int i = j0; i < j1; ++i) {
            if (i == 0) {  // no site ends at the first letter
                Store(model.piBg, 0, &g.V(0), &g.E(0));
            } else if (i - wMax >= gChanged) {
                MixtureStepPlain(g, i, gPrev, gPrevExp, model.piBg, terms + (i - j0), m, widths, K);
            } else {
                MixtureStepScaled(g, i, gPrev, gPrevExp, model.piBg, terms + (i - j0), m, widths,
                                  K);
            }
            if (i > 0 && g.E(i) != gPrevExp) gChanged = i;
            gPrev = g.V(i);
            gPrevExp = g.E(i);
            if (i <= a - 2) {  // no module can end yet: letters 0 .. i are background
                f.V(i) = 1.0;
                f.E(i) = 0;
            } else {
                const int p = i - a;
                if (p >= 0 && p >= gChanged && p >= fChanged && g.V(p) > 0.0) {
                    ForwardStepPlain(i, a, model.x, model.notX, fPrev, fPrevExp, g, f,
                                     &work.ending[i - j0], &work.total[i - j0]);
                } else {
                    ForwardStepScaled(i, a, model.x, model.notX, fPrev, fPrevExp, g, f,
                                      &work.ending[i - j0], &work.total[i - j0]);
                }
                if (f.E(i) != fPrevExp) fChanged = i;
            }
            fPrev = f.V(i);
            fPrevExp = f.E(i);
        }
        if (!out.odds) continue;
        const int r0 = std::max(0, a - 1 - j0);  // the first candidate end of the chunk
        if (r0 >= m) continue;
        const double* ending = work.ending.data() + r0;
        const double* total = work.total.data() + r0;
#if defined(__x86_64__) || defined(__i386__)
        if (path == Path::kAvx2) {
            OddsAvx2(ending, total, out.odds + j0 + r0, m - r0);
            continue;
        }
        if (path == Path::kSse2) {
            OddsSse2(ending, total, out.odds + j0 + r0, m - r0);
            continue;
        }
#endif
        OddsScalar(ending, total, out.odds + j0 + r0, m - r0);
    }
    return LogScaled(fPrev, fPrevExp) + seq.logBg;
}

double LogPrefixRatio(const double* g, const int* gExp, int i, int j) {
    if (j < 0) return LogScaled(g[i], gExp[i]);
    if (!(g[j] > 0.0)) return LogScaled(g[i], gExp[i]) - LogScaled(0.0, gExp[j]);
    return LogScaled(g[i] / g[j], static_cast<long long>(gExp[i]) - gExp[j]);
}

}  // namespace kernel
