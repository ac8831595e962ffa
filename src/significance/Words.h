// Words (k-mers) of the significance tests: their codes, the simple words
// that composition explains, and how many stretches of a sequence set hold
// each word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace significance {

// Lengths of the words a motif is tested by.
constexpr int kMinWord = 5;
constexpr int kMaxWord = 10;
// Letters of one counting unit: a sequence is cut into stretches of this
// length (the last one takes up a rest of less than half of it), and a word
// counts once per stretch that holds it. Most inputs (peaks, promoters) are
// one unit a sequence, so the copies of a repeat inside one sequence count
// once, while a long sequence is not held to one unit, where every short
// word would be found.
constexpr int kUnitLength = 1000;

// The code of an upper-case A, C, G, T (0..3); -1 for every other byte (N,
// IUPAC codes, lower-case letters, which are soft-masked where they are kept).
inline int LetterCode(char c) {
    return c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : c == 'T' ? 3 : -1;
}

// The code of a word of A, C, G, T (two bits a letter, the first letter
// highest); with bothStrands the smaller of the word's code and its reverse
// complement's, so that a word and its reverse complement are one word.
std::uint64_t WordCode(const std::string& word, bool bothStrands);
// The code of the reverse complement of the word of a code of length k.
std::uint64_t ReverseComplementCode(std::uint64_t code, int k);
// The word of a code of length k.
std::string CodeWord(std::uint64_t code, int k);

// A simple word: one letter fills all but at most one place, or its
// three-letter words repeat (its DUST score, the pairs of equal triplets over
// the triplets less one, is 1/4 or more: AAAAAAAT, TATATA, CAACAA). Runs and
// short repeats like these are richer in real sequences than shuffles keep,
// whatever binds there, so they are never taken as evidence of a motif.
// Words of up to 32 letters.
bool IsSimpleWord(const std::string& word);
// IsSimpleWord of the word of a code of length k.
bool IsSimpleCode(std::uint64_t code, int k);
// A motif consensus that is a simple repeat: a run of one letter or an
// alternation of two in all but a quarter of its places at most (as in
// TTTTTTTCTTT or TATATATACA).
bool IsSimpleConsensus(const std::string& consensus);

// Units of a sequence of n letters (kUnitLength each, a short rest joined to
// the last one) and the unit a word starting at position p falls in.
int UnitCount(int n);
int UnitOf(int p, int n);

// For every word of lengths kMinWord .. the longest counted, the number of
// units of a set of sequences that hold it (on either strand with
// bothStrands), indexed [k][code]. Words through a letter other than A, C,
// G, T are not counted.
class WordPresence {
  public:
    WordPresence(int longestWord, bool bothStrands);
    std::uint32_t Units(int k, std::uint64_t code) const { return counts[k][code]; }
    const std::vector<std::uint32_t>& Table(int k) const { return counts[k]; }
    long long unitCount() const { return units; }
    int longestWord() const { return longest; }
    bool bothStrands() const { return strands; }
    // Adds the counts of other (of the same shape) to these.
    void Add(const WordPresence& other);

  private:
    friend class WordCounter;
    int longest;
    bool strands;
    std::vector<std::vector<std::uint32_t>> counts;  // [k][code]
    long long units = 0;
};

// Counts word presence; holds the scratch of the counting.
class WordCounter {
  public:
    explicit WordCounter(int longestWord);
    // Sets *out to the counts of sequences.
    void Count(const std::vector<std::string>& sequences, WordPresence* out);

  private:
    std::vector<std::vector<std::uint32_t>> stamps;  // [k][code]: last unit counted, plus one
};

}  // namespace significance
