// The low-complexity mask: runs of a letter and short tandem repeats are
// flagged, ordinary sequence is not, and N breaks a stretch.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/LowComplexity.h"

namespace {

std::string Random(int n, unsigned int seed) {
    std::mt19937 gen(seed);
    std::string s;
    for (int i = 0; i < n; ++i) s += "ACGT"[gen() % 4];
    return s;
}

std::string Repeat(const std::string& unit, int n) {
    std::string s;
    while (static_cast<int>(s.size()) < n) s += unit;
    return s.substr(0, n);
}

int Flagged(const std::vector<std::uint8_t>& mask, int from, int to) {
    int count = 0;
    for (int i = from; i < to; ++i) count += mask[i];
    return count;
}

}  // namespace

TEST(LowComplexity, RandomSequenceIsNotMasked) {
    for (unsigned int seed : {1u, 2u, 3u}) {
        const std::string seq = Random(5000, seed);
        const auto mask = lowcomplexity::Mask(seq.c_str(), static_cast<int>(seq.size()));
        // a random stretch scores about 0.5; a chance run may reach the
        // threshold, but hardly one letter in a hundred
        EXPECT_LT(Flagged(mask, 0, 5000), 50) << seed;
    }
}

TEST(LowComplexity, RepeatsAreMaskedWithTheirEdgesOnly) {
    struct Case {
        std::string repeat;
        int length;
    };
    const Case cases[] = {{"A", 30}, {"CA", 40}, {"GAA", 45}, {"ct", 24}, {"TTTTG", 60}, {"a", 12}};
    for (const Case& c : cases) {
        const std::string left = Random(200, 7);
        const std::string right = Random(200, 8);
        const std::string seq = left + Repeat(c.repeat, c.length) + right;
        const auto mask = lowcomplexity::Mask(seq.c_str(), static_cast<int>(seq.size()));
        EXPECT_EQ(Flagged(mask, 200, 200 + c.length), c.length) << c.repeat;
        // the stretch may take in a letter or two of its neighbours, no more
        EXPECT_EQ(Flagged(mask, 0, 195), 0) << c.repeat;
        EXPECT_EQ(Flagged(mask, 205 + c.length, static_cast<int>(seq.size())), 0) << c.repeat;
    }
}

TEST(LowComplexity, ShortRunsAndRunsBrokenByNStayUnmasked) {
    for (const std::string& seq : {std::string("AAAAAAAAAA"), std::string("AAAAAANAAAAAA"),
                                   std::string("CACACANCACACA"), std::string("")}) {
        const auto mask = lowcomplexity::Mask(seq.c_str(), static_cast<int>(seq.size()));
        ASSERT_EQ(mask.size(), seq.size());
        EXPECT_EQ(Flagged(mask, 0, static_cast<int>(seq.size())), 0) << seq;
    }
}
