/*
 * Runs one sampler iteration's module sampling, site sampling and log-likelihood across a thread
 * pool, sequence by sequence. Sequences are grouped into blocks, each sized by a letter or
 * candidate budget; inside a block the heavy recursions run in parallel, then the draws are
 * applied through an in-order callback. When settings.fast is set, every step is handed to
 * FastSteps; otherwise the sweep uses its own background rows and the log parameters that
 * SetParameters stores, so SetParameters must run before any sweep. If kept-row memory is
 * allocated, module sampling leaves its likelihood rows and strand LogSums behind for the site
 * sampling that follows.
 */
#include "sampler/SequenceSweep.h"

#include <time.h>

#include <algorithm>
#include <cmath>

#include "core/Helpers.h"
#include "model/GibbsDP.h"
#include "sampler/MixtureStep.h"

namespace {

using sweep::kChunkRows;

// Returns the calling thread's own CPU time in seconds, from CLOCK_THREAD_CPUTIME_ID, so other
// threads' work is not counted.
double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

}  // namespace

// Calls the pool's ForEach unchanged; only when phases are measured does it add the calling
// thread's CPU time across the call to phaseSeconds_.
void SequenceSweep::ForEach(int count, const std::function<void(int, int)>& fn) {
    if (!measurePhases_) {
        pool_.ForEach(count, fn);
        return;
    }
    const double start = ThreadSeconds();
    pool_.ForEach(count, fn);
    phaseSeconds_ += ThreadSeconds() - start;
}

// Like ForEach, but the time measured around each in-order callback is subtracted, so
// phaseSeconds_ leaves out the serial draws.
void SequenceSweep::ForEachInOrder(int count, const std::function<void(int, int)>& fn,
                                   const std::function<void(int)>& then) {
    if (!measurePhases_) {
        pool_.ForEachInOrder(count, fn, then);
        return;
    }
    const double start = ThreadSeconds();
    double inOrder = 0.0;
    pool_.ForEachInOrder(count, fn, [&](int item) {
        const double from = ThreadSeconds();
        then(item);
        inOrder += ThreadSeconds() - from;
    });
    phaseSeconds_ += ThreadSeconds() - start - inOrder;
}

// The pool gets at least one thread even if threads is zero or negative. In fast mode the
// constructor returns early, so background_, work rows, logPi_ and the kept buffers all stay
// empty.
SequenceSweep::SequenceSweep(int threads, CGibbsDP& g, long long blockLetters,
                             long long blockCandidates, long long keptRowBytes)
    : pool_(std::max(threads, 1)), blockLetters_(blockLetters), blockCandidates_(blockCandidates) {
    const int S = g.inputs.seqCount;
    const int stride = 2 * g.settings.motifCount + 1;
    work_.resize(pool_.Size());
    seqLogLik_.resize(S);
    if (g.settings.fast) {
        fast_ = std::make_unique<FastSteps>(g, pool_.Size());
        return;
    }
    std::vector<int> lengths(S);
    std::vector<double*> rows(S);
    background_.resize(S);
    for (int s = 0; s < S; ++s) {
        lengths[s] = g.inputs.seqs[s].GetLength();
        background_[s].assign(lengths[s], 0.0);
        rows[s] = background_[s].data();
    }
    // Background log-likelihoods are computed once per letter here and copied into slot 2K of each
    // row later, so FillMotifRows only has to write the motif slots.
    g.CalLogBgPrRows(rows.data(), lengths.data(), 1, 0);
    for (ThreadWork& work : work_) work.rows.resize(static_cast<std::size_t>(kChunkRows) * stride);
    logPi_.resize(g.settings.motifCount + 1);
    long long total = 0;
    for (int s = 0; s < S; ++s) total += lengths[s];
    // Kept buffers exist only when KeptRowBytes allows them. Offsets are prefix sums of the
    // lengths: lengths 5, 3, 7 give offsets 0, 5, 8 and 15 rows in total.
    if (sweep::KeptRowBytes(total, g.settings.motifCount, g.settings.bothStrands, keptRowBytes) >
        0) {
        keptOffset_.resize(S);
        long long at = 0;
        for (int s = 0; s < S; ++s) {
            keptOffset_[s] = at;
            at += lengths[s];
        }
        keptRows_.assign(static_cast<std::size_t>(total) * stride, 0.0);
        if (g.settings.bothStrands)
            keptStrandSums_.assign(static_cast<std::size_t>(total) * g.settings.motifCount, 0.0);
    }
}

// Stores the log of the motif matrices, mixture weights, x and 1 - x; Forward and WindowCandidates
// read only these log values.
void SequenceSweep::SetParameters(const CGibbsDP& g, double x, const double* mixWeights,
                                  double** motifProb) {
    if (fast_) {
        fast_->SetParameters(g, x, mixWeights, motifProb);
        return;
    }
    g.LogMatrices(motifProb, &logTheta_, &thetaOffset_);
    g.LogMixWeights(mixWeights, logPi_.data());
    logX_ = std::log(x);
    logNotX_ = std::log(1 - x);
}

// Forward: the module forward recursion over sequence s (n > 0 letters), as
// ModuleForward computes it: G the in-module prefix values, the forward
// values in work.forward. Returns the last forward value.
double SequenceSweep::Forward(const CGibbsDP& g, int s, ThreadWork& work, double* G, bool keep) {
    const int K = g.settings.motifCount;
    const int stride = 2 * K + 1;
    const int n = g.inputs.seqs[s].GetLength();
    const int a = std::min(g.state.moduleLength, n);
    const double* bg = background_[s].data();
    const double* logPi = logPi_.data();
    // The buffer only ever grows, so one thread's array serves every later, shorter sequence.
    if (static_cast<int>(work.forward.size()) < n)
        work.forward.resize(n);  // grown per thread, as needed
    double* F = work.forward.data();
    // With keep set, rows are written straight into the sequence's slice of keptRows_ rather than
    // the thread's scratch chunk, so site sampling can reuse them.
    double* keptRows = keep ? keptRows_.data() + keptOffset_[s] * stride : nullptr;
    double* strandSums =
        keep && g.settings.bothStrands ? keptStrandSums_.data() + keptOffset_[s] * K : nullptr;
    // Rows are filled kChunkRows at a time; without keep, the same per-thread chunk is overwritten
    // on each pass.
    for (int j0 = 0; j0 < n; j0 += kChunkRows) {
        const int j1 = std::min(n, j0 + kChunkRows);
        double* rows = keep ? keptRows + static_cast<long long>(j0) * stride : work.rows.data();
        g.FillMotifRows(s, j0, j1, logTheta_.data(), thetaOffset_.data(), rows);
        for (int i = j0; i < j1; ++i) {
            double* row = rows + static_cast<long long>(i - j0) * stride;
            row[2 * K] = bg[i];
            if (i == 0) {
                G[0] = row[2 * K] + logPi[K];
            } else {
                G[i] = mixture::Step(
                    G, i, row, K, g.state.widths.data(), logPi, g.settings.bothStrands,
                    strandSums ? strandSums + static_cast<long long>(i) * K : nullptr);
            }
            // Until a letters have been seen, no module window fits, so F is just the running
            // background sum.
            if (i <= a - 2) {
                F[i] = i == 0 ? bg[i] : F[i - 1] + bg[i];  // no module can end yet
                continue;
            }
            // The window value is a difference of prefix values: with a = 3 and i = 5 it is G[5] -
            // G[2], covering letters 3..5.
            const double W = i == a - 1 ? G[i] : G[i] - G[i - a];
            const double before = i >= 1 ? F[i - 1] : 0.0;  // F[-1] = 0, the empty prefix
            const double beforeModule = i - a >= 0 ? F[i - a] : 0.0;
            // Sums two cases: no module ends at i and letter i is background, or a module covering
            // i-a+1..i ends here.
            F[i] = LogSum(before + logNotX_ + bg[i], beforeModule + logX_ + W);
        }
    }
    return F[n - 1];
}

// Blocks are formed greedily, and the first sequence is always taken even if it is too long. With
// blockLetters_ = 100 and lengths 60, 50, 30, the blocks are {60} and then {50, 30}.
void SequenceSweep::SampleModules(CGibbsDP& g, int* lengthMove) {
    const int S = g.inputs.seqCount;
    for (int s0 = 0; s0 < S;) {
        // a block of whole sequences, at least one
        long long total = 0;
        int s1 = s0;
        offset_.clear();
        while (s1 < S && (s1 == s0 || total + g.inputs.seqs[s1].GetLength() <= blockLetters_)) {
            offset_.push_back(total);
            total += g.inputs.seqs[s1].GetLength();
            ++s1;
        }
        // odds_, prefix_ and prefixExp_ only grow; each sequence uses its own slice at
        // offset_[item].
        if (static_cast<long long>(odds_.size()) < total) {
            odds_.resize(total);
            prefix_.resize(total);
            if (fast_) prefixExp_.resize(total);
        }
        // The draws of sequence s change only its own modules and sites,
        // which the recursions of the other sequences never read.
        ForEachInOrder(
            s1 - s0,
            [&](int item, int thread) {
                const int s = s0 + item;
                const int n = g.inputs.seqs[s].GetLength();
                // Empty sequences are skipped here; the in-order pass clears their modules.
                if (n == 0) return;
                double* G = prefix_.data() + offset_[item];
                if (fast_) {
                    fast_->ModuleValues(s, thread, G, prefixExp_.data() + offset_[item],
                                        odds_.data() + offset_[item]);
                    return;
                }
                Forward(g, s, work_[thread], G, KeepsRows());
                g.ModuleOdds(n, logX_, G, work_[thread].forward.data(),
                             odds_.data() + offset_[item]);
            },
            [&](int item) {
                const int s = s0 + item;
                const int n = g.inputs.seqs[s].GetLength();
                // The sequence's old modules and sites are removed before its new modules are
                // drawn, on the serial thread.
                g.ExcludeCurSeq(s);
                if (n == 0) {  // an empty sequence gets no module
                    g.state.modules[s].logRatio = 0.0;
                    g.state.modules[s].moveLogRatio = 0.0;
                    return;
                }
                const long long at = offset_[item];
                if (fast_) {
                    fast_->DrawModules(g, s, odds_.data() + at, prefix_.data() + at,
                                       prefixExp_.data() + at, lengthMove);
                    return;
                }
                // Draws use the odds and prefix values that the parallel pass left in this
                // sequence's slice.
                g.DrawModules(s, n, odds_.data() + at, prefix_.data() + at, lengthMove);
            });
        s0 = s1;
    }
}

// WindowCandidates: the forward pass of SampleSites over the window of n
// letters from b in sequence s, then the candidates' cumulative probabilities
// at every window position t >= wMin - 1 (row t at cumulative + t x candidates).
void SequenceSweep::WindowCandidates(const CGibbsDP& g, int s, int b, int n, ThreadWork& work,
                                     double* cumulative) {
    const int K = g.settings.motifCount;
    const int stride = 2 * K + 1;
    // There is one candidate per motif, or per motif and strand when both strands are scored.
    const int candidates = K * (g.settings.bothStrands ? 2 : 1);
    const int wMin = g.state.widths[Minimum(g.state.widths.data(), K)];
    const double* bg = background_[s].data();
    const double* logPi = logPi_.data();
    const double logPiBg = logPi[K];
    if (static_cast<int>(work.siteForward.size()) < n) work.siteForward.resize(n);
    double* H = work.siteForward.data();
    // the rows and strands' LogSums module sampling kept, from the window's first letter
    const double* keptRows =
        KeepsRows() ? keptRows_.data() + (keptOffset_[s] + b) * stride : nullptr;
    const double* kept = KeepsRows() && g.settings.bothStrands
                             ? keptStrandSums_.data() + (keptOffset_[s] + b) * K
                             : nullptr;
    for (int t0 = 0; t0 < n; t0 += kChunkRows) {
        const int t1 = std::min(n, t0 + kChunkRows);
        const double* rows = work.rows.data();
        // Kept rows are read in place; otherwise the motif slots are refilled for this chunk, and
        // the background comes from bg rather than slot 2K.
        if (keptRows) {
            rows = keptRows + static_cast<long long>(t0) * stride;
        } else {
            g.FillMotifRows(s, b + t0, b + t1, logTheta_.data(), thetaOffset_.data(),
                            work.rows.data());
        }
        for (int t = t0; t < t1; ++t) {
            const double* row = rows + static_cast<long long>(t - t0) * stride;
            if (t == 0) {
                H[0] = bg[b];
            } else {
                double v = H[t - 1] + bg[b + t];
                if (t + 1 >= wMin) v = v + logPiBg;
                for (int k = 0; k < K; ++k) {
                    const int w = g.state.widths[k];
                    if (t + 1 < w) continue;
                    double site;
                    // The strand LogSum kept by module sampling is used first; without it, the two
                    // strand slots are combined here.
                    if (kept) {
                        site =
                            kept[static_cast<long long>(t) * K + k] + logPi[k] + mixture::kLogHalf;
                    } else if (g.settings.bothStrands) {
                        site = LogSum(row[2 * k], row[2 * k + 1]) + logPi[k] + mixture::kLogHalf;
                    } else {
                        site = row[2 * k] + logPi[k];
                    }
                    if (t + 1 > w) site += H[t - w];
                    v = LogSum(v, site);
                }
                H[t] = v;
            }
            // No site can end before wMin - 1, so rows below it are never written or read.
            if (t >= wMin - 1) {
                g.SiteCandidates(row, H, t, logPi,
                                 cumulative + static_cast<long long>(t) * candidates);
            }
        }
    }
}

void SequenceSweep::SampleSites(CGibbsDP& g) {
    const int S = g.inputs.seqCount;
    const int candidates = g.settings.motifCount * (g.settings.bothStrands ? 2 : 1);
    for (int s0 = 0; s0 < S;) {
        long long total = 0;
        int s1 = s0;
        offset_.clear();
        while (s1 < S) {
            const int n = g.inputs.seqs[s1].GetLength();
            // Space is counted in doubles. For 2 modules with m = 50 and K = 3 on both strands,
            // that is 2 × 50 × 6 = 600.
            const long long need = static_cast<long long>(g.state.modules[s1].moduleNum()) *
                                   std::min(g.state.moduleLength, n) * candidates;
            if (s1 > s0 && total + need > blockCandidates_) break;
            offset_.push_back(total);
            total += need;
            ++s1;
        }
        if (static_cast<long long>(cumulative_.size()) < total) cumulative_.resize(total);
        // The draws of sequence s add sites to its own lists only, which the
        // window recursions never read.
        ForEachInOrder(
            s1 - s0,
            [&](int item, int thread) {
                const int s = s0 + item;
                const int m = std::min(g.state.moduleLength, g.inputs.seqs[s].GetLength());
                const MODULEINFO& mod = g.state.modules[s];
                for (int j = 0; j < mod.moduleNum(); ++j) {
                    // Each module window of the sequence gets its own slab at j × m × candidates
                    // inside the sequence's slice.
                    double* cumulative = cumulative_.data() + offset_[item] +
                                         static_cast<long long>(j) * m * candidates;
                    if (fast_) {
                        fast_->WindowCandidates(s, mod.moduleStarts[j], m, thread, cumulative);
                    } else {
                        WindowCandidates(g, s, mod.moduleStarts[j], m, work_[thread], cumulative);
                    }
                }
            },
            [&](int item) {
                const int s = s0 + item;
                const int m = std::min(g.state.moduleLength, g.inputs.seqs[s].GetLength());
                const MODULEINFO& mod = g.state.modules[s];
                for (int j = 0; j < mod.moduleNum(); ++j) {
                    // Sites are drawn in order on the serial pass; this step only adds sites and
                    // leaves modules untouched.
                    g.DrawSites(s, mod.moduleStarts[j], m,
                                cumulative_.data() + offset_[item] +
                                    static_cast<long long>(j) * m * candidates);
                }
            });
        s0 = s1;
    }
}

double SequenceSweep::LogLikelihood(const CGibbsDP& g) {
    const int S = g.inputs.seqCount;
    // Per-sequence values go into seqLogLik_ and are summed afterwards in sequence order, so the
    // total does not depend on which thread handled which sequence.
    ForEach(S, [&](int s, int thread) {
        const int n = g.inputs.seqs[s].GetLength();
        if (n == 0) {  // an empty sequence contributes nothing
            seqLogLik_[s] = 0.0;
            return;
        }
        if (fast_) {
            seqLogLik_[s] = fast_->LogLikelihood(s, thread);
            return;
        }
        ThreadWork& work = work_[thread];
        if (static_cast<int>(work.prefix.size()) < n) work.prefix.resize(n);
        // keep is false, so rows go to the thread's scratch chunk and the kept buffers from module
        // sampling stay unchanged.
        seqLogLik_[s] = Forward(g, s, work, work.prefix.data(), false);
    });
    double ll = 0.0;
    for (int s = 0; s < S; ++s) ll += seqLogLik_[s];
    return ll;
}
