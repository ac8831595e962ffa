// The verdicts on hand-made inputs: the p- and E-values against a direct
// computation, the motifs that are not tested and why, the modules, and the
// causes of an empty answer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "significance/EmptyAnswer.h"
#include "significance/Fisher.h"
#include "significance/ModuleTest.h"
#include "significance/Significance.h"
#include "significance/Words.h"

using namespace significance;

namespace {

// Each letter advances a 32-bit linear congruential state and takes its top two bits as an index
// into ACGT, so the same seed always gives the same string.
std::string RandomLetters(int n, std::uint32_t seed) {
    std::string s(n, 'A');
    for (char& c : s) {
        seed = seed * 1664525u + 1013904223u;
        c = "ACGT"[seed >> 30];
    }
    return s;
}

// A motif whose consensus is word.
MotifInput MotifOf(int id, const std::string& word) {
    MotifInput motif;
    motif.id = id;
    // The sites flag is set here; motif 3 of the planted-word test leaves it alone and comes back
    // untested with the reason "no sites".
    motif.hasSites = true;
    motif.consensus = word;
    return motif;
}

// n sequences of 100 random letters, word planted at 30 in the first `with`.
std::vector<std::string> Planted(int n, int with, const std::string& word, std::uint32_t seed) {
    std::vector<std::string> sequences;
    for (int i = 0; i < n; ++i) {
        // Each sequence gets its own seed, seed + 17 x i, so the sequences differ but repeat from
        // run to run.
        std::string s = RandomLetters(100, seed + 17u * i);
        // The word overwrites letters 30 onward, so the sequence stays 100 letters long, provided
        // the word fits.
        if (i < with) s.replace(30, word.size(), word);
        sequences.push_back(s);
    }
    return sequences;
}

}  // namespace

TEST(Significance, OneControlGroupGivesTheDirectValues) {
    // One group of controls (a file no larger than the input): no group can
    // stand in for the input, so the words tried are the whole family, every
    // word of 5 letters that is not simple, a word and its reverse complement
    // counted once; p = 1 - exp(-family x p_word), E = p x motifs tried.
    const std::string word = "ACGTC";
    const std::vector<std::string> input = Planted(8, 6, word, 1);
    // The file uses seed 1000, so its sequences differ from the input's, and only one of its eight
    // holds the word, against six in the input.
    const std::vector<std::string> file = Planted(8, 1, word, 1000);
    controls::ControlSettings settings;
    // The input totals 8 x 100 = 800 letters, the same size as this file.
    const controls::ControlSet set = controls::ControlSet::FromFile(file, 800, settings);
    ASSERT_EQ(set.groupCount(), 1);
    Settings judge;
    judge.motifsTried = 3;
    judge.independent = true;
    const Report report = Assess(input, set, {MotifOf(1, word)}, judge);

    double family = 0;
    // Codes 0 to 1023 cover all 4^5 words of five letters. A word is kept only when its code is
    // not above its reverse complement's, so each pair counts once. A word that is its own reverse
    // complement also counts once.
    for (std::uint64_t code = 0; code < 1024; ++code) {
        if (!IsSimpleWord(CodeWord(code, 5)) && ReverseComplementCode(code, 5) >= code) ++family;
    }
    EXPECT_EQ(report.wordsTried, family);
    ASSERT_EQ(report.motifs.size(), 1u);
    const MotifVerdict& v = report.motifs[0];
    ASSERT_TRUE(v.tested) << v.reason;
    EXPECT_EQ(v.word, word);
    EXPECT_EQ(v.inputUnits, 8);
    EXPECT_EQ(v.controlUnits, 8);
    EXPECT_GE(v.inputHits, 6);
    // Each 100-letter sequence is one unit, because UnitCount gives 1 for any length below 1500.
    // That makes 8 units on each side of the table.
    const double pWord = std::exp(LogFisherUpper(v.inputHits, 8, v.controlHits, 8));
    EXPECT_NEAR(v.log10WordP, std::log10(pWord), 1e-9);
    // For example, a family of 500 words and p_word = 1e-4 give p = 1 - exp(-0.05), which is about
    // 0.0488.
    const double p = 1.0 - std::exp(-family * pWord);
    EXPECT_NEAR(v.log10P, std::log10(p), 1e-9);
    EXPECT_NEAR(v.log10E, std::log10(3 * p), 1e-9);
    EXPECT_LE(v.log10P, 0.0);
    // A motif is significant when E = p x motifsTried falls below 0.05.
    EXPECT_EQ(v.significant, 3 * p < 0.05);
}

TEST(Significance, PlantedWordIsSignificantAndRandomMotifsAreNot) {
    // 60 sequences, a 10-letter word in half of them, against shuffled copies.
    const std::string word = "GCTAGCTGTC";
    // The word is planted in the first 30 of the 60 sequences.
    const std::vector<std::string> input = Planted(60, 30, word, 7);
    controls::ControlSettings settings;
    settings.seed = 3;
    const controls::ControlSet set = controls::ControlSet::Shuffled(
        input, controls::ShuffledCopies(6000, settings) + 1, settings);
    Settings judge;
    judge.motifsTried = 3;
    judge.independent = true;
    MotifInput none;
    none.id = 3;
    const Report report =
        Assess(input, set,
               {MotifOf(1, word), MotifOf(2, "TTGCAGGTCA"), none, MotifOf(4, "AAAAAAATAA")}, judge);
    EXPECT_GT(report.wordsTried, 1.0);
    ASSERT_EQ(report.motifs.size(), 4u);
    EXPECT_TRUE(report.motifs[0].significant);
    EXPECT_LT(report.motifs[0].log10E, -10.0);
    EXPECT_FALSE(report.motifs[1].significant) << "a word of no planted site";
    EXPECT_FALSE(report.motifs[2].tested);
    EXPECT_EQ(report.motifs[2].reason, "no sites");
    EXPECT_FALSE(report.motifs[3].tested) << "a simple repeat is never tested";
    // Every verdict, tested or not, keeps its log10 p at or below 0, and its value stays in (0, 1]
    // without underflowing to zero.
    for (const MotifVerdict& v : report.motifs) {
        EXPECT_LE(v.log10P, 0.0);
        EXPECT_GT(FromLog10(v.log10P), 0.0);
        EXPECT_LE(FromLog10(v.log10P), 1.0);
    }
}

TEST(Significance, ValuesAreWrittenWithoutZero) {
    EXPECT_EQ(ValueText(std::log10(0.042)), "0.042");
    // Here 10^-22.5 = 10^0.5 x 10^-23, which is about 3.16e-23 and is written with two significant
    // digits as 3.2e-23.
    EXPECT_EQ(ValueText(-22.5), "3.2e-23");
    EXPECT_EQ(ValueText(-511.38), "4.2e-512");
    // 10^-511.38 lies below the double range, so the number form stops at the smallest normal
    // double, while the text form still gives 4.2e-512.
    EXPECT_EQ(ValueNumberText(-511.38), "2.2e-308");
    EXPECT_EQ(ValueText(std::log10(3.0)), "3");
    EXPECT_GT(FromLog10(-1000.0), 0.0);
    EXPECT_EQ(FromLog10(0.0), 1.0);
}

TEST(Modules, TwoDifferentWordsWithinTheModuleLength) {
    struct Case {
        std::vector<std::vector<int>> hits;
        bool module;
    };
    // The span runs from the earlier hit's start to the end of the other word's hit. For example,
    // a hit at 10 and a hit of the 8-letter word at 202 span 210 - 10 = 200 letters, which is
    // allowed; a hit at 203 spans 201 and is not.
    const std::vector<int> lengths = {6, 8};
    const Case cases[] = {
        {{{10}, {100}}, true},       // 10 .. 108 within 200
        {{{10}, {203}}, false},      // 10 .. 211: 201 letters
        {{{10}, {202}}, true},       // 10 .. 210: exactly 200
        {{{10, 500}, {}}, false},    // one word only
        {{{10, 400}, {395}}, true},  // the second hit of the first word
        {{{300}, {10, 250}}, true},  // the second word first
    };
    for (const Case& c : cases) EXPECT_EQ(HoldsModule(c.hits, lengths, 200), c.module);
    // On both strands, GATTACA is found at 2 and its reverse complement TGTAATC at 11. On the
    // forward strand only, the hit at 2 is found.
    EXPECT_EQ(WordHits("CCGATTACACCTGTAATCC", "GATTACA", true), (std::vector<int>{2, 11}));
    EXPECT_EQ(WordHits("CCGATTACACCTGTAATCC", "GATTACA", false), (std::vector<int>{2}));
    // The stretch at 0 holds N in place of T, so only the exact copy at 7 counts.
    EXPECT_EQ(WordHits("GATNACAGATTACA", "GATTACA", true), (std::vector<int>{7}));
}

TEST(Modules, SharesOfInputAndControlSequences) {
    // Two words together in 20 of 40 input sequences; controls shuffled.
    std::vector<std::string> input;
    for (int i = 0; i < 40; ++i) {
        std::string s = RandomLetters(300, 100u + i);
        if (i < 20) {
            // The two words go at 50 and 150 in 20 of the 40 sequences, 100 letters apart and well
            // within the module length.
            s.replace(50, 10, "GCTAGCTGTC");
            s.replace(150, 10, "TGACCGATGA");
        }
        input.push_back(s);
    }
    controls::ControlSettings settings;
    // The test expects 400 control sequences below, ten times the input's 40.
    const controls::ControlSet set = controls::ControlSet::Shuffled(input, 11, settings);
    Settings judge;
    judge.motifsTried = 2;
    const Report report =
        Assess(input, set, {MotifOf(1, "GCTAGCTGTC"), MotifOf(2, "TGACCGATGA")}, judge);
    ASSERT_TRUE(report.motifs[0].significant);
    ASSERT_TRUE(report.motifs[1].significant);
    const ModuleVerdict& m = report.modules;
    ASSERT_TRUE(m.tested) << m.reason;
    EXPECT_EQ(m.motifIds, (std::vector<int>{1, 2}));
    EXPECT_EQ(m.inputSequences, 40);
    EXPECT_GE(m.inputWithModule, 20);
    EXPECT_EQ(m.controlSequences, 400);
    EXPECT_TRUE(m.significant);
    // LogFisherUpper returns a natural log, so dividing by ln 10 turns it into log10.
    EXPECT_NEAR(m.log10P,
                LogFisherUpper(m.inputWithModule, 40, m.controlWithModule, 400) / std::log(10.0),
                1e-12);

    judge.independent = true;
    // With the independent setting, no module is tested. Without it, one motif alone is refused
    // for the reason checked below.
    EXPECT_FALSE(Assess(input, set, {MotifOf(1, "GCTAGCTGTC")}, judge).modules.tested);
    judge.independent = false;
    const Report one = Assess(input, set, {MotifOf(1, "GCTAGCTGTC")}, judge);
    EXPECT_FALSE(one.modules.tested);
    EXPECT_EQ(one.modules.reason, "fewer than two significant motifs");
}

TEST(EmptyAnswer, CausesMeasuredOnTheInput) {
    struct Case {
        const char* what;
        RunFacts facts;
        const char* cause;  // a phrase of the expected cause
    };
    RunFacts shortOnes;
    // All 169 sequences have 100 letters, below the module length of 200.
    shortOnes.lengths.assign(169, 100);
    RunFacts masked;
    masked.lengths.assign(20, 1000);
    // 15000 masked letters out of 20 x 1000 is 75%.
    masked.maskedLetters = 15000;
    RunFacts few;
    few.lengths.assign(7, 800);
    RunFacts costly;
    costly.lengths.assign(30, 1000);
    costly.siteCost = 0.5;
    RunFacts plain;
    plain.lengths.assign(30, 1000);
    plain.independent = true;
    const Case cases[] = {
        {"short sequences", shortOnes,
         "169 of 169 sequences are shorter than the module length 200"},
        {"masked letters", masked, "75% of the letters are masked"},
        {"few sequences", few, "only 7 sequences for 3 motifs"},
        {"site cost", costly, "each site costs 0.5 nats"},
        {"nothing measured", plain, "nothing in this input stands out"},
    };
    for (const Case& c : cases) {
        // Each case must give at least one cause, and one of the causes must contain the expected
        // phrase.
        const std::vector<std::string> causes = EmptyAnswerCauses(c.facts);
        ASSERT_FALSE(causes.empty()) << c.what;
        bool found = false;
        for (const std::string& cause : causes)
            found = found || cause.find(c.cause) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << causes[0];
    }
    // For short sequences, the first cause also suggests an option to try.
    EXPECT_NE(EmptyAnswerCauses(shortOnes)[0].find("try -s"), std::string::npos);
}
