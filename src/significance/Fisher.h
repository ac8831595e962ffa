// Exact tests on counts, in natural logs so that no p-value underflows to 0.
#pragma once

#include "core/LogFunctions.h"

namespace significance {

// ln of the one-sided p-value of Fisher's exact test that the first group
// holds more successes than the second: with a of n1 units of the first
// group and b of n2 of the second a success, the probability, with the
// margins fixed, that the first group holds a or more of the a + b
// successes (the upper tail of the hypergeometric distribution). 0 (p = 1)
// when a = 0; never above 0. Counts must satisfy 0 <= a <= n1, 0 <= b <= n2.
// The logarithms from logs.
double LogFisherUpper(long long a, long long n1, long long b, long long n2,
                      const LogFunctions& logs = LibraryLogFunctions());

// ln of the binomial coefficient n over k (0 <= k <= n).
double LogChoose(long long n, long long k, const LogFunctions& logs = LibraryLogFunctions());

}  // namespace significance
