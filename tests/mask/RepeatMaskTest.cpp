// The repeat mask: copies of a word that a sequence holds four or more times
// are masked with their margins; fewer copies, runs of one letter and words
// through N are not; reverse complements count together with both strands.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mask/RepeatMask.h"

namespace {

std::string RandomLetters(int n, std::uint32_t seed) {
    std::string s(n, 'A');
    for (char& c : s) {
        seed = seed * 1664525u + 1013904223u;
        c = "ACGT"[seed >> 30];
    }
    return s;
}

std::string ReverseComplement(const std::string& word) {
    std::string rc(word.rbegin(), word.rend());
    for (char& c : rc) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
    return rc;
}

const std::string kUnit = "GATTGCGACTGAGACAGTC";  // a repeat unit of 19 letters

// Random letters with `copies` copies of `unit` at 60, 160, 260, ... (the
// odd copies reverse-complemented when flip).
std::string WithCopies(const std::string& unit, int copies, bool flip) {
    std::string s = RandomLetters(100 * copies + 200, 9);
    for (int i = 0; i < copies; ++i) {
        s.replace(60 + 100 * i, unit.size(), flip && i % 2 ? ReverseComplement(unit) : unit);
    }
    return s;
}

int Masked(const std::vector<std::uint8_t>& m, int from, int to) {
    int count = 0;
    for (int j = from; j < to; ++j) count += m[j];
    return count;
}

}  // namespace

TEST(RepeatMask, FourCopiesAreMaskedWithTheirMargins) {
    const std::string s = WithCopies(kUnit, 4, false);
    const std::vector<std::uint8_t> m = mask::RepeatedWordMask(s, true);
    ASSERT_EQ(m.size(), s.size());
    const int unit = static_cast<int>(kUnit.size());
    const int margin = mask::kRepeatMargin;
    for (int i = 0; i < 4; ++i) {
        const int at = 60 + 100 * i;
        EXPECT_EQ(Masked(m, at - margin, at + unit + margin), unit + 2 * margin) << i;
        EXPECT_EQ(Masked(m, at + unit + margin, at + 100 - margin), 0) << i;
    }
    EXPECT_EQ(Masked(m, 0, 60 - margin), 0);
}

TEST(RepeatMask, CasesThatStayUnmasked) {
    struct Case {
        const char* what;
        std::string sequence;
        bool bothStrands;
    };
    std::string nInside = kUnit;
    for (std::size_t j = 3; j < nInside.size(); j += 4) nInside[j] = 'N';
    std::string cRun = RandomLetters(600, 4);
    for (int i = 0; i < 4; ++i) cRun.replace(50 + 120 * i, 12, "CCCCCCCCCCCC");
    const std::vector<Case> cases = {
        {"three copies", WithCopies(kUnit, 3, false), true},
        {"copies on both strands, one strand searched", WithCopies(kUnit, 4, true), false},
        {"N in every word of the copies", WithCopies(nInside, 5, false), true},
        {"runs of one letter", cRun, true},
        {"random letters", RandomLetters(2000, 5), true},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> m = mask::RepeatedWordMask(c.sequence, c.bothStrands);
        EXPECT_EQ(Masked(m, 0, static_cast<int>(m.size())), 0) << c.what;
    }
    EXPECT_TRUE(mask::RepeatedWordMask("", true).empty());
}

TEST(RepeatMask, ReverseComplementCopiesCountTogether) {
    const std::string s = WithCopies(kUnit, 4, true);
    const std::vector<std::uint8_t> m = mask::RepeatedWordMask(s, true);
    for (int i = 0; i < 4; ++i) {
        const int at = 60 + 100 * i;
        EXPECT_EQ(Masked(m, at, at + static_cast<int>(kUnit.size())),
                  static_cast<int>(kUnit.size()))
            << i;
    }
}

// In a long sequence only copies close together count: chance copies of a
// word far apart are left alone, so a long sequence is not masked whole.
TEST(RepeatMask, OnlyCopiesCloseTogetherCountInALongSequence) {
    const int unit = static_cast<int>(kUnit.size());
    std::string s = RandomLetters(20000, 11);
    // four copies 5 kb apart, then four copies 300 letters apart
    for (int i = 0; i < 4; ++i) s.replace(500 + 5000 * i, unit, kUnit);
    const std::string close = "TTGACCGATAGGCATCAGG";
    for (int i = 0; i < 4; ++i) s.replace(1500 + 300 * i, unit, close);
    const std::vector<std::uint8_t> m = mask::RepeatedWordMask(s, true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Masked(m, 500 + 5000 * i, 500 + 5000 * i + unit), 0) << "far copy " << i;
        EXPECT_EQ(Masked(m, 1500 + 300 * i, 1500 + 300 * i + unit), unit) << "close copy " << i;
    }
    const std::string longRandom = RandomLetters(1000000, 12);
    const std::vector<std::uint8_t> r = mask::RepeatedWordMask(longRandom, true);
    // chance runs of four copies within the span: about 0.2 % of the letters
    EXPECT_LT(Masked(r, 0, 1000000), 5000) << "chance copies in 1 Mb";
}
