// The candidate probabilities of site sampling with SSE2 and AVX2, a lane
// per window position: each lane takes the scalar loop's products, threshold
// and running sum in its order, and the powers of two are built from the
// exponents' difference exactly as Pow2 builds them (the exponents' limit
// keeps that difference within 32 bits).

#include "kernel/CandidateCore.h"
#include "kernel/KernelMath.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace kernel {

// Four window positions t .. t+3 per iteration, one per lane; callers pass from >= wMax, so every
// load at h + t - w stays inside the window.
__attribute__((target("avx2"))) void CandidatesAvx2(const CandidateJob& job, int from, int to) {
    const int K = job.motifCount;
    const int strands = job.strands;
    const int candidates = K * strands;
    const double* h = job.h;
    const int* hExp = job.hExp;
    const double* rows = job.rows;
    const int stride = job.stride;
    const int t0 = job.t0;
    const int* widths = job.widths;
    const double* siteWeight = job.siteWeight;
    double* cumulative = job.cumulative;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d negligible = _mm256_set1_pd(kNegligible);
    // Limits of the exponent difference; 1023 is also the bias of a double's exponent.
    const __m128i low = _mm_set1_epi32(-1023);
    const __m128i high = _mm_set1_epi32(1023);
    int t = from;
    for (; t + 4 <= to; t += 4) {
        const __m256d ht = _mm256_loadu_pd(h + t);
        const __m256d inverse =
            _mm256_and_pd(_mm256_div_pd(one, ht), _mm256_cmp_pd(ht, zero, _CMP_GT_OQ));
        const __m128i et = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hExp + t));
        __m256d running = zero;
        for (int k = 0; k < K; ++k) {
            const int w = widths[k];
            // h_{t-w} .. h_{t+3-w}: the four lanes' prefixes for motif k.
            const __m256d prefix = _mm256_loadu_pd(h + t - w);
            __m128i d =
                _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hExp + t - w)), et);
            // The exponent difference clamped to [-1023, 1023] and biased by 1023: e.g. -3 becomes
            // 1020.
            d = _mm_add_epi32(_mm_min_epi32(_mm_max_epi32(d, low), high), high);
            // Shifted into the exponent field over a zero mantissa, 1020 gives 2^-3; a clamped
            // -1023 gives field 0, the value 0.
            const __m256d scale =
                _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cvtepu32_epi64(d), 52));
            const __m256d weight = _mm256_set1_pd(siteWeight[k]);
            for (int s = 0; s < strands; ++s) {
                const __m256d r = _mm256_loadu_pd(rows + (2 * k + s) * stride + (t - t0));
                __m256d p = _mm256_mul_pd(
                    _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(weight, r), prefix), inverse), scale);
                // Keeps p only where p >= kNegligible; NaN compares false and becomes 0, as in the
                // scalar loop.
                p = _mm256_and_pd(p, _mm256_cmp_pd(p, negligible, _CMP_GE_OQ));
                running = _mm256_add_pd(running, p);
                double lanes[4];
                // Each lane's running sum belongs to a different position, so the lanes go to
                // records that lie candidates apart.
                _mm256_storeu_pd(lanes, running);
                double* out = cumulative + static_cast<long long>(t) * candidates + k * strands + s;
                out[0] = lanes[0];
                out[candidates] = lanes[1];
                out[2 * candidates] = lanes[2];
                out[3 * candidates] = lanes[3];
            }
        }
    }
    // Fewer than four remaining positions go to the scalar loop.
    CandidatesScalar(job, t, to);
}

// Two positions per iteration, with the same arithmetic as the AVX2 form.
__attribute__((target("sse2"))) void CandidatesSse2(const CandidateJob& job, int from, int to) {
    const int K = job.motifCount;
    const int strands = job.strands;
    const int candidates = K * strands;
    const double* h = job.h;
    const int* hExp = job.hExp;
    const double* rows = job.rows;
    const int stride = job.stride;
    const int t0 = job.t0;
    const int* widths = job.widths;
    const double* siteWeight = job.siteWeight;
    double* cumulative = job.cumulative;
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d negligible = _mm_set1_pd(kNegligible);
    const __m128i low = _mm_set1_epi32(-1023);
    const __m128i high = _mm_set1_epi32(1023);
    const __m128i zeroInt = _mm_setzero_si128();
    int t = from;
    for (; t + 2 <= to; t += 2) {
        const __m128d ht = _mm_loadu_pd(h + t);
        const __m128d inverse = _mm_and_pd(_mm_div_pd(one, ht), _mm_cmpgt_pd(ht, zero));
        // Loads only the two exponents of positions t and t+1.
        const __m128i et = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(hExp + t));
        __m128d running = zero;
        for (int k = 0; k < K; ++k) {
            const int w = widths[k];
            const __m128d prefix = _mm_loadu_pd(h + t - w);
            __m128i d =
                _mm_sub_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(hExp + t - w)), et);
            // d = min(max(d, -1023), 1023) + 1023, with SSE2's comparisons
            const __m128i below = _mm_cmpgt_epi32(low, d);
            d = _mm_or_si128(_mm_and_si128(below, low), _mm_andnot_si128(below, d));
            const __m128i above = _mm_cmpgt_epi32(d, high);
            d = _mm_or_si128(_mm_and_si128(above, high), _mm_andnot_si128(above, d));
            d = _mm_add_epi32(d, high);
            const __m128d scale =
                _mm_castsi128_pd(_mm_slli_epi64(_mm_unpacklo_epi32(d, zeroInt), 52));
            const __m128d weight = _mm_set1_pd(siteWeight[k]);
            for (int s = 0; s < strands; ++s) {
                const __m128d r = _mm_loadu_pd(rows + (2 * k + s) * stride + (t - t0));
                __m128d p = _mm_mul_pd(
                    _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(weight, r), prefix), inverse), scale);
                // NaN or a p below kNegligible fails the test and is cleared to 0.
                p = _mm_and_pd(p, _mm_cmpge_pd(p, negligible));
                running = _mm_add_pd(running, p);
                double* out = cumulative + static_cast<long long>(t) * candidates + k * strands + s;
                _mm_storel_pd(out, running);
                // Lane 0 is position t and lane 1 position t+1, one record of candidates apart.
                _mm_storeh_pd(out + candidates, running);
            }
        }
    }
    // A last odd position goes to the scalar loop.
    CandidatesScalar(job, t, to);
}

}  // namespace kernel

#endif
