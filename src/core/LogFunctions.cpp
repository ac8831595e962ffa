/*
 * Supplies the default record of log functions and the remembered log-factorial behind logGamma.
 */
#include "core/LogFunctions.h"

#include <cmath>

#include "core/Helpers.h"

namespace {

double LibraryLog(double x) {
    return std::log(x);
}

double LibraryExp(double x) {
    return std::exp(x);
}

double LibraryExpm1(double x) {
    return std::expm1(x);
}

double LibraryLog10(double x) {
    return std::log10(x);
}

double LibraryLgamma(double x) {
    return std::lgamma(x);
}

// Arguments below this go to a flat table.
constexpr int kDenseLimit = 1 << 16;

}  // namespace

const LogFunctions& LibraryLogFunctions() {
    // Built once on first call; the order follows the fields of LogFunctions.
    static const LogFunctions functions{&LibraryLog, &LibraryExp,   &LibraryExpm1,
                                        &logGamma,   &LibraryLog10, &LibraryLgamma};
    return functions;
}

double LogFactorials::Sum(int n) {
    if (static_cast<int>(logs_.size()) < n) {
        const int from = static_cast<int>(logs_.size());
        // logs_ is indexed by k, so size n holds ln 0 .. ln(n-1); the sum below never reads index
        // 0 or 1.
        logs_.resize(n);
        for (int k = from; k < n; ++k) logs_[k] = log_(static_cast<double>(k));
    }
    double s = 0.0;
    for (int k = n - 1; k > 1; --k) s += logs_[k];
    return s;
}

double LogFactorials::operator()(int n) {
    if (n <= 2) return 0.0;
    if (n < kDenseLimit) {
        // The 65536 slots are allocated on first use; -1 marks an empty one, since every value for
        // n > 2 is at least ln 2.
        if (dense_.empty()) dense_.assign(kDenseLimit, -1.0);
        double& v = dense_[n];
        if (v < 0.0) v = Sum(n);
        return v;
    }
    const auto found = sparse_.find(n);
    if (found != sparse_.end()) return found->second;
    const double v = Sum(n);
    sparse_.emplace(n, v);
    return v;
}
