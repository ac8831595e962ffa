/*
 * Codes A/C/G/T words as two bits per letter, with optional strand folding, and flags words and
 * consensus strings that are low-complexity repeats. It splits sequences into units and counts,
 * for each word length, how many units hold each word code. WordCounter::Count fills a
 * WordPresence by rolling forward and reverse-complement codes along each sequence and stamping
 * each code with its unit, so repeats within a unit count once. WordPresence::Add sums the tables
 * of two same-shaped WordPresence objects.
 */
#include "significance/Words.h"

#include <algorithm>
#include <array>

namespace significance {

std::uint64_t WordCode(const std::string& word, bool bothStrands) {
    const int k = static_cast<int>(word.size());
    std::uint64_t forward = 0, reverse = 0;
    for (int i = 0; i < k; ++i) {
        // Any letter other than A, C, G, T is coded as A here.
        const int c = std::max(0, LetterCode(word[i]));
        forward = (forward << 2) | static_cast<std::uint64_t>(c);
        // Places the complement of letter i at bits 2i, which builds the reverse complement
        // directly: "AC" gives forward 1 and reverse 11 ("GT").
        reverse |= static_cast<std::uint64_t>(3 - c) << (2 * i);
    }
    return bothStrands ? std::min(forward, reverse) : forward;
}

std::uint64_t ReverseComplementCode(std::uint64_t code, int k) {
    std::uint64_t reverse = 0;
    for (int i = 0; i < k; ++i) {
        reverse = (reverse << 2) | (3 - (code & 3));
        code >>= 2;
    }
    return reverse;
}

std::string CodeWord(std::uint64_t code, int k) {
    std::string word(k, 'A');
    for (int i = k - 1; i >= 0; --i) {
        word[i] = "ACGT"[code & 3];
        code >>= 2;
    }
    return word;
}

bool IsSimpleWord(const std::string& word) {
    return IsSimpleCode(WordCode(word, false), static_cast<int>(word.size()));
}

bool IsSimpleCode(std::uint64_t code, int k) {
    std::array<int, 4> letters{};
    std::array<int, 64> triplets{};
    int pairs = 0;
    for (int i = 0; i < k; ++i) {
        ++letters[(code >> (2 * (k - 1 - i))) & 3];
        // Each triplet adds the number of equal triplets before it, so pairs sums c(c-1)/2. For
        // TATATA: 0+0+1+1 = 2 ≥ 0.25×3, so the word is simple.
        if (i + 3 <= k) pairs += triplets[(code >> (2 * (k - 3 - i))) & 63]++;
    }
    const int most = *std::max_element(letters.begin(), letters.end());
    // The first test holds when one letter fills at least k-1 places.
    return most + 1 >= k || (k >= 4 && pairs >= 0.25 * (k - 3));
}

bool IsSimpleConsensus(const std::string& consensus) {
    const int n = static_cast<int>(consensus.size());
    if (n == 0) return false;
    // Mismatches against the best run of one letter or alternation of two:
    // per phase (even, odd positions) the letters that differ from its most
    // frequent one.
    std::array<std::array<int, 4>, 2> count{};
    for (int i = 0; i < n; ++i) ++count[i % 2][std::max(0, LetterCode(consensus[i]))];
    int bestRun = n;
    // A run of letter b mismatches every place not holding b.
    for (int b = 0; b < 4; ++b) bestRun = std::min(bestRun, n - count[0][b] - count[1][b]);
    const int even = *std::max_element(count[0].begin(), count[0].end());
    const int odd = *std::max_element(count[1].begin(), count[1].end());
    // The best letter of each phase is picked separately; when both phases pick the same letter
    // this is also a run.
    const int bestAlternation = n - even - odd;
    return 4 * std::min(bestRun, bestAlternation) <= n;
}

int UnitCount(int n) {
    if (n <= 0) return 0;
    // Rounds to the nearest unit with at least one: n=300 gives 1, 1499 gives 1, 1500 gives 2.
    return std::max(1, (n + kUnitLength / 2) / kUnitLength);
}

int UnitOf(int p, int n) {
    // Clamps so a short rest joins the last unit: p=1200, n=1499 gives unit 0.
    return std::min(p / kUnitLength, UnitCount(n) - 1);
}

namespace {

int Longest(int longestWord) {
    return std::max(kMinWord, std::min(longestWord, kMaxWord));
}

}  // namespace

WordPresence::WordPresence(int longestWord, bool bothStrands)
    : longest(Longest(longestWord)), strands(bothStrands), counts(longest + 1) {
    // Each length k gets 4^k counters.
    for (int k = kMinWord; k <= longest; ++k) counts[k].assign(std::size_t{1} << (2 * k), 0);
}

void WordPresence::Add(const WordPresence& other) {
    for (int k = kMinWord; k <= longest; ++k) {
        std::vector<std::uint32_t>& mine = counts[k];
        const std::vector<std::uint32_t>& theirs = other.counts[k];
        // Both objects must have the same longest word; theirs is indexed by mine's size.
        for (std::size_t i = 0; i < mine.size(); ++i) mine[i] += theirs[i];
    }
    units += other.units;
}

WordCounter::WordCounter(int longestWord) : stamps(Longest(longestWord) + 1) {
    for (int k = kMinWord; k < static_cast<int>(stamps.size()); ++k)
        stamps[k].assign(std::size_t{1} << (2 * k), 0);
}

void WordCounter::Count(const std::vector<std::string>& sequences, WordPresence* out) {
    const int longest = out->longest;
    for (int k = kMinWord; k <= longest; ++k) {
        std::fill(out->counts[k].begin(), out->counts[k].end(), 0);
        std::fill(stamps[k].begin(), stamps[k].end(), 0);
    }
    out->units = 0;
    std::uint32_t unitBase = 0;  // units of the sequences before this one
    for (const std::string& s : sequences) {
        const int n = static_cast<int>(s.size());
        std::uint64_t forward = 0, reverse = 0;
        int run = 0;  // letters A, C, G, T in a row ending here
        for (int i = 0; i < n; ++i) {
            const int c = LetterCode(s[i]);
            if (c < 0) {
                run = 0;
                continue;
            }
            ++run;
            forward = (forward << 2) | static_cast<std::uint64_t>(c);
            reverse = (reverse >> 2) | (static_cast<std::uint64_t>(3 - c) << (2 * (longest - 1)));
            // Requiring k ≤ run keeps windows inside one stretch of A/C/G/T; older bits before a
            // break are masked off or shifted out.
            for (int k = kMinWord; k <= longest && k <= run; ++k) {
                const std::uint64_t f = forward & ((std::uint64_t{1} << (2 * k)) - 1);
                const std::uint64_t code =
                    out->strands ? std::min(f, reverse >> (2 * (longest - k))) : f;
                const std::uint32_t stamp =
                    unitBase + 1 + static_cast<std::uint32_t>(UnitOf(i - k + 1, n));
                if (stamps[k][code] != stamp) {
                    stamps[k][code] = stamp;
                    ++out->counts[k][code];
                }
            }
        }
        unitBase += static_cast<std::uint32_t>(UnitCount(n));
    }
    out->units = unitBase;
}

}  // namespace significance
