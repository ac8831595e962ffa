#include "significance/Fisher.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace significance {

double LogChoose(long long n, long long k, const LogFunctions& logs) {
    return logs.lgamma(n + 1.0) - logs.lgamma(k + 1.0) - logs.lgamma(n - k + 1.0);
}

double LogFisherUpper(long long a, long long n1, long long b, long long n2,
                      const LogFunctions& logs) {
    const auto log = logs.log;
    if (a <= 0) return 0.0;
    const long long successes = a + b;
    const long long total = n1 + n2;
    const long long top = std::min(n1, successes);  // most successes the first group can hold
    // P(X = x) = C(n1, x) C(n2, successes - x) / C(total, successes), summed
    // from x = a up in log space: the terms from the ratio of neighbours.
    const double logFirst = LogChoose(n1, a, logs) + LogChoose(n2, successes - a, logs) -
                            LogChoose(total, successes, logs);
    std::vector<double> terms;
    terms.push_back(logFirst);
    double logTerm = logFirst;
    double highest = logFirst;
    for (long long x = a; x < top; ++x) {
        // P(x + 1) / P(x) = (n1 - x)(successes - x) / ((x + 1)(n2 - successes + x + 1))
        logTerm += log(static_cast<double>(n1 - x)) + log(static_cast<double>(successes - x)) -
                   log(static_cast<double>(x + 1)) -
                   log(static_cast<double>(n2 - successes + x + 1));
        terms.push_back(logTerm);
        highest = std::max(highest, logTerm);
        if (logTerm < highest - 50.0) break;  // the rest adds less than e^-50 of the sum
    }
    double sum = 0.0;
    for (const double t : terms) sum += logs.exp(t - highest);
    return std::min(0.0, highest + log(sum));
}

}  // namespace significance
