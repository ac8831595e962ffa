// Shuffled controls: every copy keeps each k-letter word of its sequence
// exactly (N runs, other codes and short sequences included), depends only
// on its seed, and is drawn uniformly among the sequences with those words.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/ControlSet.h"
#include "controls/Shuffle.h"

using controls::ControlRandom;
using controls::ShuffleKeepingWords;

namespace {

// Every k-letter substring of text, counted.
std::map<std::string, int> WordCounts(const std::string& text, int k) {
    std::map<std::string, int> counts;
    for (std::size_t i = 0; i + k <= text.size(); ++i) ++counts[text.substr(i, k)];
    return counts;
}

std::string RandomLetters(int n, std::uint32_t seed) {
    std::string s(n, 'A');
    for (char& c : s) {
        seed = seed * 1664525u + 1013904223u;
        c = "ACGT"[seed >> 30];
    }
    return s;
}

}  // namespace

TEST(Shuffle, KeepsEveryWordOfTheSequence) {
    const std::string longer = RandomLetters(300, 3);
    const std::vector<std::string> sequences = {
        "",
        "A",
        "AC",
        "ACG",
        "ACGT",
        "AAAAAAAAAAAAAAA",
        longer,
        longer.substr(0, 40) + "NNNN" + longer.substr(40, 60) + "N" + longer.substr(100, 3) + "NN" +
            longer.substr(103, 97),
        "NNNN" + longer.substr(0, 50) + "RYK" + longer.substr(50, 2) + "N" + longer.substr(52),
        longer.substr(0, 80) + "acgtacgt" + longer.substr(80, 80),  // lower case stays in place
    };
    for (int k = 1; k <= 3; ++k) {
        for (std::size_t i = 0; i < sequences.size(); ++i) {
            const std::string& s = sequences[i];
            for (std::uint64_t copy = 0; copy < 5; ++copy) {
                ControlRandom random(11, i, copy);
                const std::string shuffled = ShuffleKeepingWords(s, k, random);
                SCOPED_TRACE("k = " + std::to_string(k) + ", sequence " + std::to_string(i));
                ASSERT_EQ(shuffled.size(), s.size());
                for (int m = 1; m <= k; ++m) EXPECT_EQ(WordCounts(shuffled, m), WordCounts(s, m));
                for (std::size_t j = 0; j < s.size(); ++j) {
                    if (std::string("ACGT").find(s[j]) == std::string::npos) {
                        EXPECT_EQ(shuffled[j], s[j]) << "a byte that is no A, C, G, T moved";
                    }
                }
            }
        }
    }
    // A long stretch is really shuffled.
    ControlRandom random(11, 0, 0);
    EXPECT_NE(ShuffleKeepingWords(longer, 2, random), longer);
}

TEST(Shuffle, DependsOnlyOnItsSeed) {
    const std::vector<std::string> input = {RandomLetters(500, 1), RandomLetters(200, 2),
                                            RandomLetters(700, 3)};
    controls::ControlSettings settings;
    settings.seed = 42;
    const controls::ControlSet set = controls::ControlSet::Shuffled(input, 4, settings);
    const std::vector<std::string> first = set.Group(2);
    // Asked again, or after other groups: the same copies.
    set.Group(0);
    EXPECT_EQ(set.Group(2), first);
    EXPECT_NE(set.Group(1), first);
    settings.seed = 43;
    EXPECT_NE(controls::ControlSet::Shuffled(input, 4, settings).Group(2), first);
    // A copy of one sequence does not depend on the other sequences.
    const std::vector<std::string> alone = {input[0]};
    settings.seed = 42;
    EXPECT_EQ(controls::ControlSet::Shuffled(alone, 4, settings).Group(2)[0], first[0]);
}

TEST(Shuffle, DrawsEverySequenceWithTheSameWordsAlike) {
    // All orders of the letters of s that keep its two-letter words and its
    // first and last letter; the shuffle must reach each about equally often.
    const std::string s = "ACAGATCATGA";
    std::string letters = s;
    std::sort(letters.begin(), letters.end());
    std::set<std::string> same;
    do {
        if (letters.front() == s.front() && letters.back() == s.back() &&
            WordCounts(letters, 2) == WordCounts(s, 2))
            same.insert(letters);
    } while (std::next_permutation(letters.begin(), letters.end()));
    ASSERT_GE(same.size(), 10u);
    std::map<std::string, int> drawn;
    const int draws = 400 * static_cast<int>(same.size());
    for (int i = 0; i < draws; ++i) {
        ControlRandom random(5, 0, static_cast<std::uint64_t>(i));
        ++drawn[ShuffleKeepingWords(s, 2, random)];
    }
    EXPECT_EQ(drawn.size(), same.size());
    for (const auto& [sequence, count] : drawn) {
        EXPECT_TRUE(same.count(sequence)) << sequence;
        EXPECT_NEAR(count, 400, 80) << sequence;  // about 5 standard deviations
    }
}
