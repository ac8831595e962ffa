#include "model/LowComplexity.h"

#include <algorithm>

namespace lowcomplexity {

namespace {

int Code(char c) {
    switch (c) {
        case 'A':
        case 'a':
            return 0;
        case 'C':
        case 'c':
            return 1;
        case 'G':
        case 'g':
            return 2;
        case 'T':
        case 't':
            return 3;
        default:
            return -1;
    }
}

}  // namespace

std::vector<std::uint8_t> Mask(const char* seq, int n) {
    std::vector<std::uint8_t> mask(n > 0 ? n : 0, 0);
    if (n < kMinTriplets + 2) return mask;
    // triplet[i]: the code of the triplet starting at i, or -1
    std::vector<int> triplet(n, -1);
    for (int i = 0; i + 2 < n; ++i) {
        const int a = Code(seq[i]), b = Code(seq[i + 1]), c = Code(seq[i + 2]);
        if (a >= 0 && b >= 0 && c >= 0) triplet[i] = a * 16 + b * 4 + c;
    }
    // the best score of a stretch from each start, and where that stretch ends
    std::vector<double> best(n, 0.0);
    std::vector<int> bestEnd(n, -1);
    int counts[64];
    for (int i = 0; i + 2 < n; ++i) {
        if (triplet[i] < 0) continue;
        std::fill(counts, counts + 64, 0);
        long long pairs = 0;
        const int last = std::min(n - 3, i + kWindow - 3);
        for (int j = i; j <= last && triplet[j] >= 0; ++j) {
            pairs += counts[triplet[j]]++;  // c (c - 1) / 2 grows by c
            const int l = j - i + 1;
            if (l < kMinTriplets) continue;
            const double score = static_cast<double>(pairs) / (l - 1);
            if (score > best[i]) {
                best[i] = score;
                bestEnd[i] = j;
            }
        }
    }
    // A stretch is masked when it scores above the threshold and no stretch
    // starting inside it scores higher: ordinary letters before a repeat
    // then stay unmasked, although a stretch from them into it scores high.
    for (int i = 0; i + 2 < n; ++i) {
        if (bestEnd[i] < 0 || best[i] <= kThreshold) continue;
        bool outscored = false;
        for (int k = i + 1; k <= bestEnd[i] && !outscored; ++k) outscored = best[k] > best[i];
        if (outscored) continue;
        for (int p = i; p <= bestEnd[i] + 2; ++p) mask[p] = 1;
    }
    return mask;
}

}  // namespace lowcomplexity
