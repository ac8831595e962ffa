// The logarithm, exponential and log-factorial that the steps outside the
// per-position loops take (background tables, variates, acceptance tests,
// scores, the model odds): the C library's by default, or with --fast the
// probability-space kernel's own (kernel/KernelMath.h), so that a --fast run
// computes the same bits whatever the C library. Chosen once per run; the
// steps call through the record.
#pragma once

#include <unordered_map>
#include <vector>

struct LogFunctions {
    double (*log)(double);
    double (*exp)(double);
    double (*expm1)(double);  // e^x - 1, precise for small x
    double (*logGamma)(int);  // ln((n-1)!), as logGamma (core/Helpers.h)
    double (*log10)(double);
    double (*lgamma)(double);  // ln Gamma(x), taken at whole numbers x >= 1 only
};

// std::log, std::exp, std::expm1, logGamma, std::log10 and std::lgamma.
const LogFunctions& LibraryLogFunctions();

// ln((n-1)!) as the plain descending sum ln(n-1) + ... + ln 2 of the logs of
// one logarithm function (0 for n <= 2), remembered: a repeated argument
// costs one lookup, a new one n additions (the logs come from a table grown
// as larger arguments come). The sum's last bit depends on that order, so a
// value is never extended from a neighbouring one. Not for concurrent use.
class LogFactorials {
  public:
    explicit LogFactorials(double (*log)(double)) : log_(log) {}
    double operator()(int n);

  private:
    double Sum(int n);
    double (*log_)(double);
    std::vector<double> logs_;                // ln k at [k]
    std::vector<double> dense_;               // small arguments (counts of sites and bases)
    std::unordered_map<int, double> sparse_;  // large ones (positions outside modules)
};
