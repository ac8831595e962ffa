// A test-only library loaded with LD_PRELOAD (built with the tests only): it
// stands in for the C library's exp, log, lgamma, pow, log1p, expm1, log10
// and log2, calls the real one and returns the next double above its result,
// as another C library that rounds a last bit differently would. With
// NUDGED_LIBM_COUNTS naming a file, the number of calls of each function is
// written there when the process ends ("name count" lines), so a test can
// see that the library was in place and which functions a run still calls.
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

enum Function { kExp, kLog, kLgamma, kPow, kLog1p, kExpm1, kLog10, kLog2, kFunctions };

const char* const kNames[kFunctions] = {"exp",   "log",   "lgamma", "pow",
                                        "log1p", "expm1", "log10",  "log2"};
unsigned long long calls[kFunctions];

template <typename Fn>
Fn Real(Function f) {
    static void* real[kFunctions];
    if (!real[f]) real[f] = dlsym(RTLD_NEXT, kNames[f]);
    return reinterpret_cast<Fn>(real[f]);
}

double Nudge(Function f, double v) {
    __atomic_add_fetch(&calls[f], 1, __ATOMIC_RELAXED);
    return nextafter(v, INFINITY);
}

using OneArgument = double (*)(double);

__attribute__((destructor)) void WriteCounts() {
    const char* name = getenv("NUDGED_LIBM_COUNTS");
    if (!name) return;
    FILE* out = fopen(name, "w");
    if (!out) return;
    for (int f = 0; f < kFunctions; ++f) fprintf(out, "%s %llu\n", kNames[f], calls[f]);
    fclose(out);
}

}  // namespace

extern "C" {

double exp(double x) {
    return Nudge(kExp, Real<OneArgument>(kExp)(x));
}
double log(double x) {
    return Nudge(kLog, Real<OneArgument>(kLog)(x));
}
double lgamma(double x) {
    return Nudge(kLgamma, Real<OneArgument>(kLgamma)(x));
}
double log1p(double x) {
    return Nudge(kLog1p, Real<OneArgument>(kLog1p)(x));
}
double expm1(double x) {
    return Nudge(kExpm1, Real<OneArgument>(kExpm1)(x));
}
double log10(double x) {
    return Nudge(kLog10, Real<OneArgument>(kLog10)(x));
}
double log2(double x) {
    return Nudge(kLog2, Real<OneArgument>(kLog2)(x));
}
double pow(double x, double y) {
    return Nudge(kPow, Real<double (*)(double, double)>(kPow)(x, y));
}

}  // extern "C"
