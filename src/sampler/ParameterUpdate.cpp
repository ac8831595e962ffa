// Model parameters of an iteration from the current sample: posterior means
// or one posterior draw, and the optional motif matrix file.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Helpers.h"
#include "core/Messages.h"
#include "core/StochasticDistribution.h"
#include "io/ByteSource.h"
#include "io/KeptInputs.h"
#include "model/GibbsDP.h"
#include "model/InputFiles.h"

namespace {

// Background tokens inside modules: module positions (all positions with -s)
// not covered by a motif site. A sample whose sites overrun their module (the
// first sample, when a module is shorter than its motifs together) would make
// it negative; no count can be.
long long BackgroundTokens(const CGibbsDP& g) {
    long long B = g.settings.independent ? g.inputs.totalLength : g.ModuleCoverage();
    for (int k = 0; k < g.settings.motifCount; ++k)
        B -= static_cast<long long>(g.state.widths[k]) * g.state.siteTotals[k];
    return B < 0 ? 0 : B;
}

}  // namespace

// CountModule: the number of modules over all seqCount records.
int CGibbsDP::CountModule(const std::vector<MODULEINFO>& records) const {
    int M = 0;
    for (int s = 0; s < inputs.seqCount; ++s) M += records[s].moduleNum();
    return M;
}

// UpdateParameters: posterior means given the sample. moduleStartProb: the
// probability that a position starts a module; mixWeights[0..K]: the motif
// and (last) background token weights inside modules; motifProb[k]: width x 4
// matrices.
void CGibbsDP::UpdateParameters(double* moduleStartProb, double* mixWeights, double** motifProb) {
    const int K = settings.motifCount;
    const long long M = CountModule(state.modules);
    if (settings.independent) {
        *moduleStartProb = 0.9999999999;
    } else {
        const long long C = ModuleCoverage();
        *moduleStartProb = static_cast<double>(M + state.moduleStartPrior) /
                           static_cast<double>((inputs.totalLength - C) + M +
                                               state.moduleStartPrior + state.nonModulePrior);
    }
    const long long B = BackgroundTokens(*this);
    long long T = B + state.modulePrior[K];
    for (int k = 0; k < K; ++k) T += state.siteTotals[k] + state.modulePrior[k];
    for (int k = 0; k < K; ++k) {
        mixWeights[k] = static_cast<double>(state.siteTotals[k] + state.modulePrior[k]) /
                        static_cast<double>(T);
    }
    mixWeights[K] = static_cast<double>(B + state.modulePrior[K]) / static_cast<double>(T);
    for (int k = 0; k < K; ++k) {
        for (int j = 0; j < state.widths[k]; ++j) {
            int e[4];
            for (int b = 0; b < 4; ++b) e[b] = state.countMat[k][4 * j + b] + state.basePrior[b];
            const int sum = e[0] + e[1] + e[2] + e[3];
            for (int b = 0; b < 4; ++b) motifProb[k][4 * j + b] = static_cast<double>(e[b]) / sum;
        }
    }
}

// SampleParameters: one draw from the posterior, with the shapes of the
// posterior mean. Draws, in order: the Beta of the module start (none with
// -s), the mixture weights, then the matrix rows motif by motif and column by
// column.
void CGibbsDP::SampleParameters(double* moduleStartProb, double* mixWeights, double** motifProb) {
    const int K = settings.motifCount;
    CStochasticDistribution variates(Logs().log);
    const long long M = CountModule(state.modules);
    if (settings.independent) {
        *moduleStartProb = 0.9999999999;
    } else {
        const long long C = ModuleCoverage();
        *moduleStartProb =
            variates.Beta(static_cast<int>(M + state.moduleStartPrior),
                          static_cast<int>(inputs.totalLength - C + state.nonModulePrior));
    }
    std::vector<int> shapes(K + 1);
    for (int k = 0; k < K; ++k) shapes[k] = state.siteTotals[k] + state.modulePrior[k];
    shapes[K] = static_cast<int>(BackgroundTokens(*this) + state.modulePrior[K]);
    variates.Dirichlet(shapes.data(), K + 1, mixWeights);
    for (int k = 0; k < K; ++k) {
        for (int j = 0; j < state.widths[k]; ++j) {
            int e[4];
            for (int b = 0; b < 4; ++b) e[b] = state.countMat[k][4 * j + b] + state.basePrior[b];
            variates.Dirichlet(e, 4, motifProb[k] + 4 * j);
        }
    }
}

namespace {

bool MatrixFileError(const std::string& name, long lineNo, const std::string& what,
                     SetupError* error) {
    error->line = "Motif matrix file error: " + io::InputName(name) +
                  (lineNo > 0 ? ", line " + std::to_string(lineNo) : std::string()) + ": " + what;
    error->detail.clear();
    return false;
}

}  // namespace

// LoadInputPWM: reads and checks the motif matrix file (-M, any input, plain
// or gzip-compressed; see io::ReadMatrixFile), read once per process, before
// the run writes anything and takes its smoothed matrices. Blocks beyond the K-th are ignored with
// a warning; a file that cannot be used gives false with a line naming it.
bool LoadInputPWM(const ModelSettings& settings, RunInputs* inputs, SetupError* error) {
    io::ReadFault fault;
    bool fresh = false;
    const io::MatrixFileContent* content =
        io::KeptMatrices(settings.start.file, settings.motifCount, &fault, &fresh);
    if (!content) return MatrixFileError(settings.start.file, fault.line, fault.what, error);
    inputs->inputPWM = content->matrices;
    if (fresh && content->ignored > 0) {
        msg::Warning("%s: %d matrix block(s) beyond the first %d ignored",
                     io::InputName(settings.start.file).c_str(), content->ignored,
                     settings.motifCount);
    }
    return true;
}

// ReadInputPWM: replaces the widths, the matrices and the count-matrix
// storage of the motifs that the matrix file holds; other motifs keep the
// matrices just computed.
void CGibbsDP::ReadInputPWM(MotifMatrices& motifProb) {
    for (int m = 0; m < static_cast<int>(inputs.inputPWM.size()); ++m) {
        const int w = static_cast<int>(inputs.inputPWM[m].size() / 4);
        state.widths[m] = w;
        motifProb.Resize(m, w);
        for (int e = 0; e < 4 * w; ++e) motifProb[m][e] = inputs.inputPWM[m][e];
        state.countMat[m].assign(4 * w, 0);
    }
}
