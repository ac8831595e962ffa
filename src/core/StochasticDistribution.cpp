/*
 * Turns sums of log-uniforms into Beta and Dirichlet variates; the number and order of draws
 * follow the shapes exactly.
 */
#include "StochasticDistribution.h"

#include <cmath>

#include "Random.h"

double CStochasticDistribution::NegGammaSum(int shape) const {
    double x = 0.0;
    if (!log_) {
        for (int i = 0; i < shape; ++i) x = x + std::log(rng::OpenUniform());
        return x;
    }
    for (int i = 0; i < shape; ++i) x = x + log_(rng::OpenUniform());
    return x;
}

double CStochasticDistribution::Beta(int a, int b) {
    const double x = NegGammaSum(a);
    const double y = NegGammaSum(b);
    // Each ln u is strictly negative, so the sum is zero only when both shapes are 0 or less.
    if (x + y == 0.0) return 0.5;  // both shapes empty: no information
    return x / (x + y);
}

void CStochasticDistribution::Dirichlet(const int* alpha, int n, double* out) {
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        out[i] = NegGammaSum(alpha[i]);
        total = total + out[i];
    }
    if (total == 0.0) {  // every shape empty: the uniform point
        for (int i = 0; i < n; ++i) out[i] = 1.0 / n;
        return;
    }
    // The negative sums divided by their negative total give shares summing to 1: alpha {1, 0}
    // gives {1, 0}.
    for (int i = 0; i < n; ++i) out[i] = out[i] / total;
}
