// The words of the significance tests: which are simple (runs and short
// repeats), how a sequence is cut into units, and the units counted per word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "significance/Words.h"

using namespace significance;

TEST(Words, SimpleWordsAreRunsAndShortRepeats) {
    for (const char* word : {"AAAAAAAT", "TTTTTTTTT", "TTCTTT", "TATATA", "ATATAC", "CAACAA",
                             "GAGAGA", "AACAACAA", "ATATA"})
        EXPECT_TRUE(IsSimpleWord(word)) << word;
    for (const char* word :
         {"TGACTCA", "CATGTGAA", "CCACACCC", "TCACA", "TTATC", "TGTGA", "GCTAGCTGTC", "ACGTC"})
        EXPECT_FALSE(IsSimpleWord(word)) << word;
    for (const char* word : {"AAAAAAAT", "CATGTGAA", "TCACA", "TATATA"})
        EXPECT_EQ(IsSimpleCode(WordCode(word, false), static_cast<int>(std::string(word).size())),
                  IsSimpleWord(word))
            << word;
    EXPECT_TRUE(IsSimpleConsensus("TTTTTTTCTTT"));
    EXPECT_TRUE(IsSimpleConsensus("TATATATACA"));
    EXPECT_TRUE(IsSimpleConsensus("GTATATAAATATA"));
    EXPECT_FALSE(IsSimpleConsensus("GCCACACCCA"));
    EXPECT_FALSE(IsSimpleConsensus("GACCCCCCGCTGT")) << "a run inside a real motif";
    EXPECT_FALSE(IsSimpleConsensus("GCATGAAAAAA")) << "its words decide";
    EXPECT_FALSE(IsSimpleConsensus("TGTGACTCATCGG"));
}

TEST(Words, CodesJoinAWordAndItsReverseComplement) {
    EXPECT_EQ(WordCode("ACGTT", true), WordCode("AACGT", true));
    EXPECT_NE(WordCode("ACGTT", false), WordCode("AACGT", false));
    EXPECT_EQ(CodeWord(WordCode("GATTACA", false), 7), "GATTACA");
    EXPECT_EQ(ReverseComplementCode(WordCode("GATTACA", false), 7), WordCode("TGTAATC", false));
}

TEST(Words, UnitsCutSequencesIntoStretches) {
    struct Case {
        int length, units;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{499, 1}, Case{1000, 1}, Case{1499, 1},
                         Case{1500, 2}, Case{2500, 3}, Case{8000, 8}})
        EXPECT_EQ(UnitCount(c.length), c.units) << c.length;
    EXPECT_EQ(UnitOf(999, 8000), 0);
    EXPECT_EQ(UnitOf(1000, 8000), 1);
    EXPECT_EQ(UnitOf(1400, 1499), 0) << "a short rest belongs to the last unit";
}

TEST(Words, PresenceCountsEachWordOncePerUnit) {
    // Unit 1 holds GATTACA twice and its reverse complement once; unit 2 once,
    // through N in unit 3 never; a second sequence holds it on the other strand.
    std::string first(3000, 'C');
    first.replace(10, 7, "GATTACA");
    first.replace(400, 7, "GATTACA");
    first.replace(700, 7, "TGTAATC");
    first.replace(1500, 7, "GATTACA");
    first.replace(2500, 7, "GATNACA");
    std::string second(100, 'G');
    second.replace(20, 7, "TGTAATC");
    WordCounter counter(7);
    WordPresence both(7, true), forward(7, false);
    counter.Count({first, second}, &both);
    counter.Count({first, second}, &forward);
    EXPECT_EQ(both.unitCount(), 4);
    EXPECT_EQ(both.Units(7, WordCode("GATTACA", true)), 3u);
    EXPECT_EQ(forward.Units(7, WordCode("GATTACA", false)), 2u);
    EXPECT_EQ(forward.Units(7, WordCode("TGTAATC", false)), 2u);
    EXPECT_EQ(both.Units(5, WordCode("TTACA", true)), 3u);
    // C runs in three units of the first, G runs (their reverse complement) in the second.
    EXPECT_EQ(both.Units(7, WordCode("CCCCCCC", true)), 4u);
}
