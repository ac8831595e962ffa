// The sizes of the per-sequence sweep, which the sweep itself and the memory
// estimate of a run both use.
#pragma once

namespace sweep {

constexpr int kChunkRows = 2048;                   // likelihood rows made at a time
constexpr long long kBlockLetters = 1LL << 18;     // letters of one block of module sampling
constexpr long long kBlockCandidates = 1LL << 19;  // candidate values of one block of site sampling
constexpr long long kKeptRowBytes = 32LL << 20;  // rows kept from module to site sampling, at most

// Bytes the likelihood rows kept from module to site sampling take for an
// input of `letters` letters (with both strands also the strands' sums); 0
// when they would take more than `limit`, and the sweep then makes them again.
inline long long KeptRowBytes(long long letters, int motifCount, bool bothStrands,
                              long long limit = kKeptRowBytes) {
    const long long perLetter = (2LL * motifCount + 1 + (bothStrands ? motifCount : 0)) * 8;
    if (letters <= 0 || letters > limit / perLetter) return 0;
    return letters * perLetter;
}

}  // namespace sweep
