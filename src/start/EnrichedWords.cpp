#include "start/EnrichedWords.h"

#include <algorithm>
#include <cmath>

namespace start {

// Base code of a letter: A, C, G, T (either case) to 0..3, anything else -1.
int LetterCode(char c) {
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

// Code of the reverse complement of the m-letter word with code `code`.
int ReverseCode(int code, int m) {
    int r = 0;
    for (int i = 0; i < m; ++i) {
        r = r * 4 + (3 - (code & 3));
        code >>= 2;
    }
    return r;
}

std::string CodeWord(int code, int m) {
    std::string word(m, 'A');
    for (int i = m - 1; i >= 0; --i) {
        word[i] = "ACGT"[code & 3];
        code >>= 2;
    }
    return word;
}

namespace {

constexpr int kDustWindow = 64;         // letters per low-complexity window
constexpr double kDustLevel = 2.0;      // triplet score above which a window is masked
constexpr long long kMinObserved = 3;   // sequences that must hold a candidate word
constexpr double kMinEnrichment = 2.0;  // ... and at least this many times its expectation
constexpr int kMaxShift = 3;            // shifts compared when two words may be one motif

// The Markov chain of order k fitted on the usable letters (both strands when
// asked): start probabilities of k-letter words and transition probabilities.
struct MarkovChain {
    int order = 0;
    std::vector<double> start;       // 4^k
    std::vector<double> transition;  // 4^(k+1): P(last letter | first k)

    // Probability of the m-letter word with code `code` (m >= order).
    double WordProb(int code, int m) const {
        const int contextMask = (1 << (2 * order)) - 1;
        int prefix = code >> (2 * (m - order));
        double p = start[prefix];
        for (int i = order; i < m; ++i) {
            const int letter = (code >> (2 * (m - 1 - i))) & 3;
            p *= transition[prefix * 4 + letter];
            prefix = ((prefix << 2) | letter) & contextMask;
        }
        return p;
    }
};

// Highest order k <= 3 with on average at least 64 counted letters per
// (k + 1)-letter word, so that small inputs do not fit their own words.
int ChainOrder(long long letters) {
    int k = 3;
    while (k > 0 && letters < 64LL << (2 * (k + 1))) --k;
    return k;
}

// Calls visit(j, code) for every window of m usable letters ending at j
// (usable: A, C, G or T and not masked), code the window's base-4 code.
template <typename Visit>
void ForEachWindow(const std::vector<std::int8_t>& codes, const std::vector<std::uint8_t>& mask,
                   int m, Visit visit) {
    const int full = m > 0 ? (1 << (2 * m)) - 1 : 0;
    int run = 0;
    int code = 0;
    for (int j = 0; j < static_cast<int>(codes.size()); ++j) {
        if (codes[j] < 0 || mask[j]) {
            run = 0;
            code = 0;
            continue;
        }
        code = ((code << 2) | codes[j]) & full;
        if (++run >= m) visit(j, code);
    }
}

MarkovChain FitChain(const std::vector<std::vector<std::int8_t>>& codes,
                     const std::vector<std::vector<std::uint8_t>>& masks, bool bothStrands) {
    long long letters = 0;
    for (std::size_t s = 0; s < codes.size(); ++s) {
        for (std::size_t j = 0; j < codes[s].size(); ++j) {
            if (codes[s][j] >= 0 && !masks[s][j]) ++letters;
        }
    }
    MarkovChain chain;
    const int k = ChainOrder(bothStrands ? 2 * letters : letters);
    chain.order = k;
    std::vector<double> kmers(std::size_t(1) << (2 * k), 0.0);
    std::vector<double> next(std::size_t(1) << (2 * (k + 1)), 0.0);
    for (std::size_t s = 0; s < codes.size(); ++s) {
        if (k > 0) {
            ForEachWindow(codes[s], masks[s], k, [&](int, int code) {
                kmers[code] += 1.0;
                if (bothStrands) kmers[ReverseCode(code, k)] += 1.0;
            });
        }
        ForEachWindow(codes[s], masks[s], k + 1, [&](int, int code) {
            next[code] += 1.0;
            if (bothStrands) next[ReverseCode(code, k + 1)] += 1.0;
        });
    }
    double total = 0.0;
    for (const double c : kmers) total += c;
    chain.start.resize(kmers.size());
    for (std::size_t i = 0; i < kmers.size(); ++i) {
        chain.start[i] =
            k > 0 ? (kmers[i] + 1.0) / (total + static_cast<double>(kmers.size())) : 1.0;
    }
    chain.transition.resize(next.size());
    for (std::size_t c = 0; c < kmers.size(); ++c) {
        const double row = next[4 * c] + next[4 * c + 1] + next[4 * c + 2] + next[4 * c + 3];
        for (int b = 0; b < 4; ++b)
            chain.transition[4 * c + b] = (next[4 * c + b] + 0.5) / (row + 2.0);
    }
    return chain;
}

// Two words belong to one motif when, shifted by at most kMaxShift letters
// (on either strand when both count), they overlap in at least L - 3 and 4
// letters without a mismatch, or in L - 1 or more with at most one.
bool SameMotif(const std::string& a, const std::string& b, bool bothStrands) {
    const int L = static_cast<int>(a.size());
    std::string rc(b.rbegin(), b.rend());
    for (char& c : rc) c = "TGCA"[LetterCode(c)];
    for (int orientation = 0; orientation < (bothStrands ? 2 : 1); ++orientation) {
        const std::string& other = orientation == 0 ? b : rc;
        for (int d = -kMaxShift; d <= kMaxShift; ++d) {
            const int overlap = L - std::abs(d);
            if (overlap < 4 || overlap < L - 3) continue;
            const int allowed = overlap >= L - 1 ? 1 : 0;
            int mismatches = 0;
            for (int i = std::max(0, d); i < std::min(L, L + d); ++i) {
                if (a[i] != other[i - d]) ++mismatches;
            }
            if (mismatches <= allowed) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::uint8_t> LowComplexityMask(const std::string& sequence) {
    const int n = static_cast<int>(sequence.size());
    std::vector<std::uint8_t> mask(n, 0);
    const int W = std::min(kDustWindow, n);
    if (W < 4) return mask;
    std::vector<std::int8_t> triplet(n, -1);  // code of the triplet starting at j, -1 if broken
    for (int j = 0; j + 2 < n; ++j) {
        const int a = LetterCode(sequence[j]);
        const int b = LetterCode(sequence[j + 1]);
        const int c = LetterCode(sequence[j + 2]);
        if (a >= 0 && b >= 0 && c >= 0) triplet[j] = static_cast<std::int8_t>(a * 16 + b * 4 + c);
    }
    int counts[64] = {};
    long long pairs = 0;  // sum over triplets of c (c - 1) / 2
    auto add = [&](int j) {
        if (triplet[j] >= 0) pairs += counts[triplet[j]]++;
    };
    auto remove = [&](int j) {
        if (triplet[j] >= 0) pairs -= --counts[triplet[j]];
    };
    for (int j = 0; j + 2 < W; ++j) add(j);
    const double slots = static_cast<double>(W - 3);  // triplets per window, less one
    int maskedUntil = 0;
    for (int a = 0; a + W <= n; ++a) {
        if (a > 0) {
            remove(a - 1);
            add(a + W - 3);
        }
        if (static_cast<double>(pairs) / slots > kDustLevel) {
            for (int j = std::max(a, maskedUntil); j < a + W; ++j) mask[j] = 1;
            maskedUntil = a + W;
        }
    }
    return mask;
}

bool IsLowComplexityWord(const std::string& word) {
    const int L = static_cast<int>(word.size());
    int counts[5] = {};
    for (const char c : word) ++counts[LetterCode(c) + 1];
    for (int b = 1; b <= 4; ++b) {
        if (counts[b] >= L - 1) return true;
    }
    bool period2 = true;
    for (int i = 0; i + 2 < L; ++i) {
        if (word[i] != word[i + 2]) period2 = false;
    }
    return period2;
}

WordStart FindWordStart(const std::vector<std::string>& sequences,
                        const WordStartSettings& settings) {
    WordStart result;
    const int W = settings.width;
    const int L = std::min(settings.wordLength, W);
    if (settings.motifCount <= 0 || L < 1) return result;
    const bool both = settings.bothStrands;
    const LogFunctions& logs = *settings.logs;

    std::vector<std::vector<std::int8_t>> codes(sequences.size());
    std::vector<std::vector<std::uint8_t>> masks(sequences.size());
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        const std::string& seq = sequences[s];
        codes[s].resize(seq.size());
        for (std::size_t j = 0; j < seq.size(); ++j)
            codes[s][j] = static_cast<std::int8_t>(LetterCode(seq[j]));
        masks[s] = LowComplexityMask(seq);
    }
    const MarkovChain chain = FitChain(codes, masks, both);

    // Observed: the number of sequences that hold the word (on either strand
    // when both count), so that a tandem repeat within one sequence counts
    // once. Expected: the same number under the chain, sum over sequences of
    // 1 - exp(-places x p) with p the chance of the word at one place.
    const int wordCount = 1 << (2 * L);
    std::vector<long long> observed(wordCount, 0);
    std::vector<int> lastSequence(wordCount, -1);
    std::vector<long long> placesPerSequence;    // distinct values, with ...
    std::vector<long long> sequencesWithPlaces;  // ... how many sequences have them
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        long long places = 0;
        ForEachWindow(codes[s], masks[s], L, [&](int, int code) {
            ++places;
            const int canonical = both ? std::min(code, ReverseCode(code, L)) : code;
            if (lastSequence[canonical] == static_cast<int>(s)) return;
            lastSequence[canonical] = static_cast<int>(s);
            ++observed[canonical];
        });
        const auto at = std::find(placesPerSequence.begin(), placesPerSequence.end(), places);
        if (at == placesPerSequence.end()) {
            placesPerSequence.push_back(places);
            sequencesWithPlaces.push_back(1);
        } else {
            ++sequencesWithPlaces[at - placesPerSequence.begin()];
        }
    }
    const double sequenceCount = static_cast<double>(sequences.size());
    std::vector<double> expected(wordCount, 0.0);
    for (int c = 0; c < wordCount; ++c) {
        const int r = ReverseCode(c, L);
        if (both && r < c) continue;
        double p = chain.WordProb(c, L);
        if (both && r != c) p += chain.WordProb(r, L);
        double e = 0.0;
        for (std::size_t i = 0; i < placesPerSequence.size(); ++i) {
            e += static_cast<double>(sequencesWithPlaces[i]) *
                 -logs.expm1(-static_cast<double>(placesPerSequence[i]) * p);
        }
        expected[c] = e;
        if (both) expected[r] = e;
        if (both) observed[r] = observed[c];
    }

    struct Candidate {
        double score;
        int code;
    };
    std::vector<Candidate> candidates;
    for (int c = 0; c < wordCount; ++c) {
        if (both && ReverseCode(c, L) < c) continue;  // one of each pair
        const double O = static_cast<double>(observed[c]);
        const double E = expected[c];
        if (observed[c] < kMinObserved || !(E > 0.0) || O < kMinEnrichment * E) continue;
        if (IsLowComplexityWord(CodeWord(c, L))) continue;
        // binomial log-likelihood ratio of O sequences of S against E
        double score = O * logs.log(O / E);
        if (O < sequenceCount)
            score += (sequenceCount - O) * logs.log((sequenceCount - O) / (sequenceCount - E));
        candidates.push_back({score, c});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.score != b.score ? a.score > b.score : a.code < b.code;
    });
    std::vector<int> chosen;
    for (const Candidate& candidate : candidates) {
        if (static_cast<int>(chosen.size()) >= settings.motifCount) break;
        const std::string word = CodeWord(candidate.code, L);
        bool fresh = true;
        for (const EnrichedWord& earlier : result.words) {
            if (SameMotif(earlier.word, word, both)) fresh = false;
        }
        if (!fresh) continue;
        EnrichedWord entry;
        entry.word = word;
        entry.observed = observed[candidate.code];
        entry.expected = expected[candidate.code];
        entry.score = candidate.score;
        entry.markovOrder = chain.order;
        result.words.push_back(entry);
        chosen.push_back(candidate.code);
    }

    // Each word's matrix: its occurrences and those of its one-mismatch
    // neighbours, read on the word's strand with W - L flanking letters on
    // each side, each weighted by the share of its word's count that exceeds
    // the expectation; then the W columns of highest information.
    const int flank = W - L;
    const int span = L + 2 * flank;
    std::vector<std::int8_t> strandOf(wordCount);
    std::vector<double> weight(wordCount, 0.0);
    for (int c = 0; c < wordCount; ++c) {
        const double O = static_cast<double>(observed[c]);
        if (O > 0.0) weight[c] = std::max(0.0, 1.0 - expected[c] / O);
    }
    for (const int code : chosen) {
        std::fill(strandOf.begin(), strandOf.end(), 0);
        for (int pass = both ? 1 : 0; pass >= 0; --pass) {
            const int centre = pass == 1 ? ReverseCode(code, L) : code;
            const std::int8_t mark = pass == 1 ? -1 : 1;  // forward marks win over reverse
            strandOf[centre] = mark;
            for (int i = 0; i < L; ++i) {
                const int shift = 2 * (L - 1 - i);
                for (int b = 0; b < 4; ++b) {
                    const int neighbour = (centre & ~(3 << shift)) | (b << shift);
                    strandOf[neighbour] = mark;
                }
            }
        }
        std::vector<double> counts(static_cast<std::size_t>(span) * 4, 0.0);
        for (std::size_t s = 0; s < sequences.size(); ++s) {
            const std::vector<std::int8_t>& seq = codes[s];
            const int n = static_cast<int>(seq.size());
            ForEachWindow(seq, masks[s], L, [&](int j, int x) {
                if (strandOf[x] == 0 || weight[x] <= 0.0) return;
                const int first = j - L + 1;
                for (int i = 0; i < span; ++i) {
                    const int p = strandOf[x] > 0 ? first - flank + i : j + flank - i;
                    if (p < 0 || p >= n || seq[p] < 0) continue;
                    const int b = strandOf[x] > 0 ? seq[p] : 3 - seq[p];
                    counts[4 * i + b] += weight[x];
                }
            });
        }
        std::vector<double> matrix(static_cast<std::size_t>(span) * 4);
        std::vector<double> information(span, 0.0);
        for (int i = 0; i < span; ++i) {
            const double total =
                counts[4 * i] + counts[4 * i + 1] + counts[4 * i + 2] + counts[4 * i + 3];
            for (int b = 0; b < 4; ++b) {
                const double p = (counts[4 * i + b] + 1.0) / (total + 4.0);
                matrix[4 * i + b] = p;
                information[i] += p * logs.log(4.0 * p);
            }
        }
        int best = 0;
        double bestInformation = -1.0;
        for (int first = 0; first <= flank; ++first) {
            double sum = 0.0;
            for (int i = first; i < first + W; ++i) sum += information[i];
            if (sum > bestInformation) {
                bestInformation = sum;
                best = first;
            }
        }
        result.matrices.emplace_back(matrix.begin() + 4 * best, matrix.begin() + 4 * (best + W));
    }
    return result;
}

}  // namespace start
