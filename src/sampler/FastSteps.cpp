#include "sampler/FastSteps.h"

#include <algorithm>

#include "core/Helpers.h"
#include "model/GibbsDP.h"
#include "sampler/ModuleDraw.h"

FastSteps::FastSteps(const CGibbsDP& g, int threads) {
    const RunInputs& in = g.inputs;
    arrays_.resize(in.seqCount);
    // the background probability of each letter, whatever the run's model,
    // one sequence at a time, so that only the kernel's arrays stay
    in.background->LetterProbabilities(in, [&](int s, const double* prob, int n) {
        const SequenceCodes& c = in.seqCodes[s];
        arrays_[s].Build(c.code.data(), c.rcCode.data(), c.lastN.data(), prob, n);
    });
    work_.resize(std::max(threads, 1));
}

void FastSteps::SetParameters(const CGibbsDP& g, double x, const double* mixWeights,
                              double** motifProb) {
    const int K = g.settings.motifCount;
    theta_.assign(motifProb, motifProb + K);
    model_.Set({K, g.state.widths.data(), theta_.data(), mixWeights, x, g.state.moduleLength,
                g.settings.bothStrands != 0});
}

void FastSteps::ModuleValues(int s, int thread, double* g, int* gExp, double* odds) {
    kernel::ModuleForward(model_, arrays_[s].View(), work_[thread].kernel,
                          {g, gExp, nullptr, nullptr, odds});
}

void FastSteps::DrawModules(CGibbsDP& sampler, int s, const double* odds, const double* g,
                            const int* gExp, int* lengthMove) const {
    const kernel::Sequence seq = arrays_[s].View();
    const int n = seq.length;
    const int a = std::min(sampler.state.moduleLength, n);
    // the in-module value of letters e0 .. e1: the prefix ratio with the
    // background of those letters, as the log-space prefix values differ
    auto inModule = [&](int e0, int e1) {
        return kernel::LogPrefixRatio(g, gExp, e1, e0 - 1) + kernel::LogBackground(seq, e0, e1);
    };
    DrawModulesBackward(
        sampler, s, n, [odds](int i) { return odds[i]; },
        [&](int i) { return inModule(i - a + 1, i); }, inModule, lengthMove);
}

void FastSteps::WindowCandidates(int s, int b, int n, int thread, double* cumulative) {
    ThreadWork& work = work_[thread];
    if (static_cast<int>(work.h.size()) < n) {  // grown per thread, as needed
        work.h.resize(n);
        work.hExp.resize(n);
    }
    kernel::SiteWindow(model_, arrays_[s].View(), b, n, work.kernel, work.h.data(),
                       work.hExp.data(), cumulative);
}

double FastSteps::LogLikelihood(int s, int thread) {
    return kernel::ModuleForward(model_, arrays_[s].View(), work_[thread].kernel, {});
}
