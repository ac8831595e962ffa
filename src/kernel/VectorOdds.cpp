// The odds of module ends with SSE2 and AVX2 (see OddsCore.h): one division,
// one comparison and two selections per lane, as the scalar loop does them.

#include "kernel/KernelMath.h"
#include "kernel/OddsCore.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace kernel {

// Four module ends per iteration: a positive total divides ending, and a total that is not
// positive (or NaN) is replaced by 1.
__attribute__((target("avx2"))) void OddsAvx2(const double* ending, const double* total,
                                              double* odds, int count) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d none = _mm256_set1_pd(-1.0);
    const __m256d negligible = _mm256_set1_pd(kNegligible);
    int r = 0;
    for (; r + 4 <= count; r += 4) {
        const __m256d t = _mm256_loadu_pd(total + r);
        const __m256d divisor = _mm256_blendv_pd(one, t, _mm256_cmp_pd(t, zero, _CMP_GT_OQ));
        const __m256d o = _mm256_div_pd(_mm256_loadu_pd(ending + r), divisor);
        _mm256_storeu_pd(odds + r,
                         _mm256_blendv_pd(none, o, _mm256_cmp_pd(o, negligible, _CMP_GT_OQ)));
    }
    // The last count mod 4 entries go through OddsScalar at the same offsets.
    OddsScalar(ending + r, total + r, odds + r, count - r);
}

__attribute__((target("sse2"))) void OddsSse2(const double* ending, const double* total,
                                              double* odds, int count) {
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d none = _mm_set1_pd(-1.0);
    const __m128d negligible = _mm_set1_pd(kNegligible);
    int r = 0;
    for (; r + 2 <= count; r += 2) {
        const __m128d t = _mm_loadu_pd(total + r);
        const __m128d positive = _mm_cmpgt_pd(t, zero);
        // SSE2 has no blend, so and/andnot/or selects total where it is positive and 1 elsewhere.
        const __m128d divisor = _mm_or_pd(_mm_and_pd(positive, t), _mm_andnot_pd(positive, one));
        const __m128d o = _mm_div_pd(_mm_loadu_pd(ending + r), divisor);
        const __m128d kept = _mm_cmpgt_pd(o, negligible);
        // The same selection puts -1 where the quotient is not above kNegligible.
        _mm_storeu_pd(odds + r, _mm_or_pd(_mm_and_pd(kept, o), _mm_andnot_pd(kept, none)));
    }
    // A last odd entry goes to OddsScalar.
    OddsScalar(ending + r, total + r, odds + r, count - r);
}

}  // namespace kernel

#endif
