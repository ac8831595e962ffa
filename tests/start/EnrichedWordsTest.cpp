// The enriched-word start: a word planted in random sequence is found and
// becomes the starting matrix; low-complexity stretches and words through N
// are passed over; a word and its reverse complement count as one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "start/EnrichedWords.h"

namespace {

// Letters from a fixed linear congruential generator (not the run's rand()).
class Letters {
  public:
    explicit Letters(std::uint32_t seed) : state(seed) {}
    std::string Take(int n) {
        std::string s(n, 'A');
        for (char& c : s) {
            state = state * 1664525u + 1013904223u;
            c = "ACGT"[state >> 30];
        }
        return s;
    }

  private:
    std::uint32_t state;
};

std::string ReverseComplement(const std::string& word) {
    std::string rc(word.rbegin(), word.rend());
    for (char& c : rc) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : c;
    return rc;
}

// Most probable letter of each row.
std::string Consensus(const std::vector<double>& matrix) {
    std::string word;
    for (std::size_t i = 0; i + 3 < matrix.size(); i += 4) {
        int best = 0;
        for (int b = 1; b < 4; ++b) {
            if (matrix[i + b] > matrix[i + best]) best = b;
        }
        word += "ACGT"[best];
    }
    return word;
}

const std::string kPlanted = "TGACGCATCG";  // 10 letters, not its own reverse complement

// 20 random sequences of 300 letters; sequences 0..14 hold `planted` at 100 +
// 7 s, read on the reverse strand in the odd ones when `mixStrands`.
std::vector<std::string> PlantedSet(const std::string& planted, bool mixStrands) {
    Letters letters(7);
    std::vector<std::string> set;
    for (int s = 0; s < 20; ++s) {
        std::string seq = letters.Take(300);
        if (s < 15) {
            const std::string word =
                mixStrands && s % 2 == 1 ? ReverseComplement(planted) : planted;
            seq.replace(100 + 7 * s, word.size(), word);
        }
        set.push_back(seq);
    }
    return set;
}

start::WordStartSettings Settings(int K, int width) {
    start::WordStartSettings settings;
    settings.motifCount = K;
    settings.width = width;
    return settings;
}

}  // namespace

TEST(EnrichedWords, PlantedWordBecomesTheStartingMatrix) {
    const start::WordStart found =
        start::FindWordStart(PlantedSet(kPlanted, false), Settings(1, 10));
    ASSERT_EQ(found.words.size(), 1u);
    ASSERT_EQ(found.matrices.size(), 1u);
    const std::string& word = found.words[0].word;
    EXPECT_TRUE(kPlanted.find(word) != std::string::npos ||
                ReverseComplement(kPlanted).find(word) != std::string::npos)
        << word;
    EXPECT_GE(found.words[0].observed, 15);
    EXPECT_LT(found.words[0].expected, 1.0);
    ASSERT_EQ(found.matrices[0].size(), 40u);
    const std::string consensus = Consensus(found.matrices[0]);
    EXPECT_TRUE(consensus == kPlanted || consensus == ReverseComplement(kPlanted)) << consensus;
    for (std::size_t i = 0; i < 40; i += 4) {
        const double sum = found.matrices[0][i] + found.matrices[0][i + 1] +
                           found.matrices[0][i + 2] + found.matrices[0][i + 3];
        EXPECT_NEAR(sum, 1.0, 1e-12);
        for (int b = 0; b < 4; ++b) EXPECT_GT(found.matrices[0][i + b], 0.0);
    }
}

TEST(EnrichedWords, ReverseComplementsCountAsOneWord) {
    const start::WordStart forward =
        start::FindWordStart(PlantedSet(kPlanted, false), Settings(1, 10));
    const start::WordStart mixed =
        start::FindWordStart(PlantedSet(kPlanted, true), Settings(1, 10));
    ASSERT_EQ(forward.words.size(), 1u);
    ASSERT_EQ(mixed.words.size(), 1u);
    EXPECT_EQ(mixed.words[0].observed, forward.words[0].observed);
    const std::string consensus = Consensus(mixed.matrices[0]);
    EXPECT_TRUE(consensus == kPlanted || consensus == ReverseComplement(kPlanted)) << consensus;

    // On the forward strand alone the two halves are two different words.
    start::WordStartSettings oneStrand = Settings(1, 10);
    oneStrand.bothStrands = false;
    const start::WordStart single = start::FindWordStart(PlantedSet(kPlanted, true), oneStrand);
    ASSERT_EQ(single.words.size(), 1u);
    EXPECT_LT(single.words[0].observed, 15);
}

// Every sequence holds a long period-3 repeat, a CA repeat and a word through
// N, each more often than the planted word; only the planted word is chosen,
// and shifts of it do not fill the other places.
TEST(EnrichedWords, LowComplexityAndNAreNotChosen) {
    Letters letters(11);
    std::vector<std::string> set = PlantedSet(kPlanted, true);
    for (std::string& seq : set) {
        std::string repeat;
        for (int i = 0; i < 30; ++i) repeat += "AAG";
        seq += letters.Take(40) + repeat + letters.Take(40) + "CACACACACACACACACACA" +
               letters.Take(40) + "GGTACNNCTTG" + letters.Take(40);
    }
    const start::WordStart found = start::FindWordStart(set, Settings(3, 10));
    ASSERT_GE(found.words.size(), 1u);
    const std::string consensus = Consensus(found.matrices[0]);
    EXPECT_TRUE(consensus == kPlanted || consensus == ReverseComplement(kPlanted)) << consensus;
    for (const start::EnrichedWord& w : found.words) {
        EXPECT_EQ(w.word.find_first_not_of("ACGT"), std::string::npos) << w.word;
        EXPECT_FALSE(start::IsLowComplexityWord(w.word)) << w.word;
        EXPECT_EQ(w.word.find("AAGAAG"), std::string::npos) << w.word;
        EXPECT_EQ(w.word.find("CTTCTT"), std::string::npos) << w.word;
        // read with N as A, the N stretch would give the words of this text
        const std::string asA = "GGTACAACTTG";
        EXPECT_EQ(asA.find(w.word), std::string::npos) << w.word;
        EXPECT_EQ(ReverseComplement(asA).find(w.word), std::string::npos) << w.word;
    }
    for (std::size_t i = 1; i < found.words.size(); ++i) {
        EXPECT_EQ(kPlanted.find(found.words[i].word.substr(2, 5)), std::string::npos)
            << found.words[i].word;
    }
}

TEST(EnrichedWords, LowComplexityMaskCoversRepeatsOnly) {
    Letters letters(3);
    std::string repeat;
    for (int i = 0; i < 30; ++i) repeat += "AAG";
    const std::string seq = letters.Take(200) + repeat + letters.Take(200);
    const std::vector<std::uint8_t> mask = start::LowComplexityMask(seq);
    ASSERT_EQ(mask.size(), seq.size());
    for (int j = 200; j < 290; ++j) EXPECT_EQ(mask[j], 1) << j;
    int maskedOutside = 0;
    for (int j = 0; j < 120; ++j) maskedOutside += mask[j];
    for (int j = 370; j < 490; ++j) maskedOutside += mask[j];
    EXPECT_EQ(maskedOutside, 0);
    EXPECT_EQ(start::LowComplexityMask(letters.Take(300)), std::vector<std::uint8_t>(300, 0));
    EXPECT_EQ(start::LowComplexityMask("AAA"), std::vector<std::uint8_t>(3, 0));
}

TEST(EnrichedWords, LowComplexityWords) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"AAAAAAAA", true},  {"AAAAAAAC", true},  {"CACACACA", true},  {"ACACACAC", true},
        {"GAGAGAGA", true},  {"TTACGTAA", false}, {"GACCCCCC", false}, {"CAGTAGCA", false},
        {"AAGAAGAA", false},  // period 3 is left to the mask
    };
    for (const auto& c : cases) EXPECT_EQ(start::IsLowComplexityWord(c.first), c.second) << c.first;
}

TEST(EnrichedWords, NothingEnrichedGivesNoMatrix) {
    Letters letters(5);
    std::vector<std::string> set;
    for (int s = 0; s < 10; ++s) set.push_back(letters.Take(200));
    const start::WordStart found = start::FindWordStart(set, Settings(2, 10));
    EXPECT_EQ(found.words.size(), found.matrices.size());
    EXPECT_TRUE(start::FindWordStart({}, Settings(2, 10)).words.empty());
    EXPECT_TRUE(start::FindWordStart({"", "ACGTN"}, Settings(2, 10)).words.empty());
}
