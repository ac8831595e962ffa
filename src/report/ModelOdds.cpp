// Log posterior model odds of the module model against pure background, by
// importance sampling from a proposal built on the final sites.

#include <cmath>
#include <vector>

#include "core/Helpers.h"
#include "core/StochasticDistribution.h"
#include "model/GibbsDP.h"

namespace {

constexpr int kDraws = 100;

// ln of the sum of exp(v[i]); terms more than 300 below the largest count 0.
double LogSumExp(const std::vector<double>& v, const LogFunctions& logs) {
    const double m = v[Maximum(v.data(), static_cast<int>(v.size()))];
    double sum = 0.0;
    for (const double x : v) sum += x - m >= -300 ? logs.exp(x - m) : 0.0;
    return m + logs.log(sum);
}

}  // namespace

// CalLogNullModel: the log-likelihood of all sequences under the background.
double CGibbsDP::CalLogNullModel() const {
    return inputs.background->NullModel(inputs);
}

// ShrinkCount: the proposal's shapes from the final counts, scaled by f with
// one pseudo-count each: the motif columns (to f times the motif's site
// count), the background tokens inside the estimated modules (may be
// negative, then its share is 0), the mixture counts, and the module starts.
OddsProposal CGibbsDP::ShrinkCount(double f) const {
    const int K = settings.motifCount;
    const int L = state.moduleLength;
    OddsProposal p;
    p.columns.resize(K);
    for (int k = 0; k < K; ++k) {
        p.columns[k].resize(4 * static_cast<std::size_t>(state.widths[k]));
        for (int j = 0; j < state.widths[k]; ++j) {
            const int* column = state.countMat[k].data() + 4 * j;
            int* shape = p.columns[k].data() + 4 * j;
            const double sum = static_cast<double>(column[0] + column[1] + column[2] + column[3]);
            for (int b = 0; b < 4; ++b) {
                shape[b] =
                    static_cast<int>(column[b] / (sum + 0.001) * state.siteTotals[k] * f) + 1;
            }
        }
    }
    long long background = static_cast<long long>(state.moduleCount) * L;
    for (int k = 0; k < K; ++k)
        background -= static_cast<long long>(state.siteTotals[k]) * state.widths[k];
    p.mixture.resize(K + 1);
    for (int k = 0; k < K; ++k) p.mixture[k] = static_cast<int>(state.siteTotals[k] * f) + 1;
    p.mixture[K] = static_cast<int>(static_cast<int>(background) * f) + 1;
    p.totalLength =
        static_cast<int>((inputs.totalLength - static_cast<long long>(state.moduleCount) * L) * f) +
        1;
    p.moduleCount = static_cast<int>(state.moduleCount * f) + 1;
    return p;
}

// ProposeParameter: draws one parameter set from the proposal (x, then the
// mixture weights, then the matrices motif by motif and column by column) and
// returns its log weight ln q, the shapes used as exponents.
double CGibbsDP::ProposeParameter(const OddsProposal& p, double* x, double* mixWeights,
                                  double** motifProb) const {
    const int K = settings.motifCount;
    CStochasticDistribution variates(Logs().log);
    *x = variates.Beta(p.moduleCount, p.totalLength);
    const auto log = Logs().log;
    double lq = p.moduleCount * log(*x + 1e-200) + p.totalLength * log(1 - *x + 1e-200);
    variates.Dirichlet(p.mixture.data(), K + 1, mixWeights);
    for (int k = 0; k <= K; ++k) lq += p.mixture[k] * log(mixWeights[k] + 1e-200);
    for (int k = 0; k < K; ++k) {
        for (int j = 0; j < state.widths[k]; ++j) {
            const int* shapes = p.columns[k].data() + 4 * j;
            double* theta = motifProb[k] + 4 * j;
            variates.Dirichlet(shapes, 4, theta);
            for (int b = 0; b < 4; ++b) lq += shapes[b] * log(theta[b] + 1e-200);
        }
    }
    return lq;
}

// ISforBF: the log posterior model odds, ln(sum_i p(data|theta_i)/q(theta_i))
// - ln(sum_i 1/q(theta_i)) - ln p(data|background) - K ln 3, over 100 draws.
// Uses the run's parameter holders as work space; logLikelihood gives the
// likelihood of each draw. Stores the result in logOdds.
double CGibbsDP::ISforBF(double* x, double* mixWeights, MotifMatrices& motifProb,
                         const DataLogLikelihood& logLikelihood) {
    const int K = settings.motifCount;
    const double nullModel = CalLogNullModel();
    for (int k = 0; k < K; ++k) {
        if (static_cast<int>(motifProb.Size(k)) != 4 * state.widths[k])
            motifProb.Resize(k, state.widths[k]);
    }
    const OddsProposal proposal = ShrinkCount(0.3);
    std::vector<double> a(kDraws), b(kDraws);
    for (int i = 0; i < kDraws; ++i) {
        const double lq = ProposeParameter(proposal, x, mixWeights, motifProb.data());
        const double ll = logLikelihood(*x, mixWeights, motifProb.data());
        a[i] = -lq;
        b[i] = ll - lq;
    }
    const double A = LogSumExp(a, Logs());
    const double B = LogSumExp(b, Logs());
    state.logOdds = B - A - nullModel - K * Logs().log(3.0);
    return state.logOdds;
}
