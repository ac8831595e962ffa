// A start for the motif matrices from words enriched in the input: every
// short word is counted and compared with the count that a low-order Markov
// chain fitted on the input itself predicts (the role of shuffled copies that
// keep the short-word composition, without drawing a random number). The K
// most enriched words that are not shifts or reverse complements of each
// other become matrices: their occurrences and those of their one-mismatch
// neighbours are aligned, with flanks, and counted.
//
// Everything here is deterministic: the same sequences give the same words
// and matrices, and no random number is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LogFunctions.h"

namespace start {

struct WordStartSettings {
    int motifCount = 1;       // K: at most this many words and matrices
    int width = 10;           // width of each matrix
    int wordLength = 8;       // letters of a counted word (at most width)
    bool bothStrands = true;  // a word and its reverse complement count as one
    // the logarithm functions of the run (model/RunLogs.h)
    const LogFunctions* logs = &LibraryLogFunctions();
};

// One chosen word: its letters (as counted on the forward strand), the
// number of sequences that hold it and the number expected (either strand
// when both count), and its score.
struct EnrichedWord {
    std::string word;
    long long observed = 0;
    double expected = 0.0;
    double score = 0.0;   // binomial log-likelihood ratio over the sequences, nats
    int markovOrder = 0;  // order of the chain that gave the expectation
};

struct WordStart {
    std::vector<EnrichedWord> words;            // in the order of the matrices
    std::vector<std::vector<double>> matrices;  // per word, width x 4 (A, C, G, T), rows sum to 1
};

// Per position, 1 when the letter lies in a low-complexity stretch: a window
// of 64 letters whose triplet score sum c(c - 1) / 2 / (triplets - 1) exceeds
// 2.0 (a DUST-style score at its usual level) masks all of its letters.
// Letters other than A, C, G, T (either case) break the triplets.
std::vector<std::uint8_t> LowComplexityMask(const std::string& sequence);

// Base code of a letter: A, C, G, T (either case) to 0..3, anything else -1.
int LetterCode(char c);
// Code of the reverse complement of the m-letter word with code `code`
// (codes: the letters' base codes, the first letter the most significant).
int ReverseCode(int code, int m);
// The m-letter word with code `code`.
std::string CodeWord(int code, int m);

// True for a word that no motif start should come from: one letter fills all
// but at most one place, or the word repeats with period 1 or 2.
bool IsLowComplexityWord(const std::string& word);

// The enriched-word start for the sequences. Words holding a letter other
// than A, C, G, T or touching a masked letter are not counted. A word is a
// candidate when at least 3 sequences hold it, at least twice as many as
// expected; fewer than K candidates give fewer matrices.
WordStart FindWordStart(const std::vector<std::string>& sequences,
                        const WordStartSettings& settings);

}  // namespace start
