// Sampler state: initial widths, the allocated state, the first sample
// (RandPickSite) and the site-list operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::SamplerFixture;
using testsupport::Site;
using testsupport::Sites;

namespace {

// Collects the address of each node in list order; ExpectBestIsACopy compares these addresses,
// because equal site values alone cannot tell a separate copy from a list that shares nodes.
std::vector<const SITEINFO*> Nodes(const SiteList& list) {
    std::vector<const SITEINFO*> nodes;
    for (const SITEINFO& site : list) nodes.push_back(&site);
    return nodes;
}

// Only the word and position are set; the list tests read back the word and nothing else.
SITEINFO NewSite(const char* word, int pos) {
    SITEINFO site;
    site.site = word;
    site.pos = pos;
    return site;
}

// Width of motif k drawn from r: uniform over minWidth .. maxWidth, and
// maxWidth when the range is empty.
int DrawnWidth(int minWidth, int maxWidth, int r) {
    // For r from 0 to 2147483647, r + 1 stays below 2147483649.0, so the fraction lies strictly
    // between 0 and 1. The truncated product therefore picks one of maxWidth - minWidth + 1
    // widths. With 10..14, r = 0 gives 10 + int(5 × 0.000…) = 10, and r = 2147483647 gives 10 +
    // int(4.99…) = 14. For 12..10 the count is -1, so the product lies in (-1, 0], truncates to 0,
    // and w starts at 12.
    int w = minWidth + static_cast<int>((maxWidth - minWidth + 1) * ((r + 1) / 2147483649.0));
    // The clamp only matters for an empty range: 12..10 gives max(12, 12) = 12, then min(12, 10) =
    // 10, which is maxWidth.
    return std::min(std::max(w, minWidth), maxWidth);
}

// One placement scenario: the FASTA text and the settings Configure copies in, with what as the
// label in failure messages.
struct Config {
    const char* what;
    std::string fasta;
    int K;
    int minWidth;
    int maxWidth;
    int moduleLength;
    int independent;
};

// Tests call this after building the fixture and before Setup, so Setup and RandPickSite see these
// values; the label and FASTA are not copied.
void Configure(SamplerFixture& f, const Config& c) {
    f.settings.motifCount = c.K;
    f.settings.minWidth = c.minWidth;
    f.settings.maxWidth = c.maxWidth;
    f.settings.moduleLength = c.moduleLength;
    f.settings.independent = c.independent;
}

// Replays the generator from `seed` and checks the first sample against the
// placement rule: per non-empty sequence one draw for the module start, then,
// when the slots fit inside the sequence, one draw per motif for its offset in
// its slot; otherwise the motifs are packed from the module start in motif
// order, without draws, and a motif that would leave the module gets no site.
void ExpectFirstSample(CGibbsDP& g, unsigned int seed, int nextDraw, const std::string& what) {
    const int K = g.settings.motifCount;
    // Reseeding with the seed Setup used replays the same rand() sequence, so each draw below must
    // line up with one made by Setup or RandPickSite; the final comparison with nextDraw shows
    // that none was skipped or added.
    std::srand(seed);
    int widthSum = 0;
    // Widths come first, one draw per motif in motif order; widthSum is the total site length that
    // the slot gap below must leave room for.
    for (int k = 0; k < K; ++k) {
        EXPECT_EQ(g.state.widths[k],
                  DrawnWidth(g.settings.minWidth, g.settings.maxWidth, std::rand()))
            << what;
        widthSum += g.state.widths[k];
    }
    for (int i = 0; i < g.inputs.seqCount; ++i) {
        const std::string where = what + ", sequence " + std::to_string(i);
        const int n = g.inputs.seqs[i].GetLength();
        const MODULEINFO& mod = g.state.modules[i];
        // An empty sequence takes no draw and gets neither a module nor sites, so the replay skips
        // it without touching rand().
        if (n == 0) {
            EXPECT_EQ(mod.moduleNum(), 0) << where;
            EXPECT_TRUE(mod.moduleStarts.empty()) << where;
            for (int k = 0; k < K; ++k) EXPECT_TRUE(Sites(g.state.curSites[k][i]).empty()) << where;
            continue;
        }
        // span caps the module at the sequence length, and gap is the free letters per motif if
        // the sites were spread evenly. For a 105-letter sequence with module length 200 and
        // widths 10, 12 and 14, span is 105 and gap is (105 - 36) / 3 = 23.
        const int span = std::min(g.state.moduleLength, n);
        const int gap = (span - widthSum) / K;
        ASSERT_EQ(mod.moduleNum(), 1) << where;
        ASSERT_FALSE(mod.moduleStarts.empty()) << where;
        // The module start is one draw over n - span + 1 possible starts. When the module covers
        // the whole sequence this is rand() % 1, always 0, yet a draw is still consumed.
        const int start = std::rand() % (n - span + 1);
        EXPECT_EQ(mod.moduleStarts[0], start) << where;
        // Integer division truncates toward zero, which settles the borderline cases. Module 29
        // with three width-10 motifs gives gap (29 - 30) / 3 = 0, so slots are used and the sites
        // run one letter past the module. Module 25 gives (25 - 30) / 3 = -1, so the sites are
        // packed instead.
        const bool slots = gap >= 0 && start + K * gap + widthSum <= n;
        int offset = 0;
        int previousEnd = 0;
        for (int k = 0; k < K; ++k) {
            const int w = g.state.widths[k];
            int pos = -1;
            if (slots) {
                // Motif k's slot begins after k gaps and the widths of the motifs before it, and
                // the draw shifts it by 0 to gap letters. This keeps sites in motif order without
                // overlap: with gap 23 and first width 10, motif 1 lands at start + 33 + rand() %
                // 24.
                pos = start + k * gap + offset + std::rand() % (gap + 1);
                offset += w;
            } else if (offset + w <= span) {
                // Packing takes no draw. A motif that would end past span gets no site and does
                // not advance offset, so a narrower later motif could still fit.
                pos = start + offset;
                offset += w;
            }
            const auto sites = Sites(g.state.curSites[k][i]);
            if (pos < 0) {
                EXPECT_TRUE(sites.empty()) << where << ", motif " << k;
                continue;
            }
            ASSERT_EQ(sites.size(), 1u) << where << ", motif " << k;
            // Each site reads as word, position, strand and tally; a first-sample site is forward
            // (strand 1) with tally 0.
            const auto& [word, at, strand, tally] = sites[0];
            EXPECT_EQ(at, pos) << where << ", motif " << k;
            EXPECT_EQ(strand, 1) << where;
            EXPECT_EQ(tally, 0) << where;
            // previousEnd is the end of the last placed site in this sequence, so each site must
            // begin at or after it.
            EXPECT_GE(at, previousEnd) << where << ": sites overlap or leave motif order";
            EXPECT_LE(at + w, n) << where << ", motif " << k << " leaves its sequence";
            EXPECT_EQ(word, std::string(g.inputs.seqs[i].CStr()).substr(at, w)) << where;
            previousEnd = at + w;
        }
    }
    EXPECT_EQ(std::rand(), nextDraw) << what << ": draws consumed";
}

// bestSites: an equal copy of curSites made of separate nodes.
void ExpectBestIsACopy(CGibbsDP& g, const std::string& what) {
    // Equal site values list by list are not enough: no node address of a best list may also
    // appear in the matching current list.
    for (int k = 0; k < g.settings.motifCount; ++k) {
        for (int i = 0; i < g.inputs.seqCount; ++i) {
            EXPECT_EQ(Sites(g.state.bestSites[k][i]), Sites(g.state.curSites[k][i])) << what;
            const auto best = Nodes(g.state.bestSites[k][i]);
            const auto cur = Nodes(g.state.curSites[k][i]);
            for (const SITEINFO* node : best) {
                EXPECT_EQ(std::find(cur.begin(), cur.end(), node), cur.end())
                    << what << ": shared node";
            }
        }
    }
}

}  // namespace

// Each case seeds Setup with 77 and replays its draws. 12..10 is the empty range that must give
// maxWidth, 8..8 allows a single width, and 5..40 with nine motifs is a wide range.
TEST(SamplerState, InitialWidths) {
    struct Case {
        int minWidth;
        int maxWidth;
        int K;
    };
    const std::vector<Case> cases = {{10, 14, 3}, {8, 8, 4}, {12, 10, 3}, {5, 40, 9}, {6, 7, 1}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.minWidth) + ".." + std::to_string(c.maxWidth);
        SamplerFixture f(">a\nACGTACGT\n");
        f.settings.motifCount = c.K;
        f.settings.minWidth = c.minWidth;
        f.settings.maxWidth = c.maxWidth;
        f.Setup(77);
        // The next draw is taken before reseeding, since std::srand loses the generator's
        // position. Matching it after the K replayed draws shows that Setup made exactly K draws.
        const int next = std::rand();
        std::srand(77);
        for (int k = 0; k < c.K; ++k) {
            const int w = f->state.widths[k];
            EXPECT_EQ(w, DrawnWidth(c.minWidth, c.maxWidth, std::rand())) << what;
            EXPECT_LE(w, c.maxWidth) << what;
            if (c.minWidth <= c.maxWidth) {
                EXPECT_GE(w, c.minWidth) << what;
            } else {
                EXPECT_EQ(w, c.maxWidth) << what;
            }
        }
        EXPECT_EQ(std::rand(), next) << what << ": one draw per motif";
    }
}

// The three sequences hold 10, 0 and 3 letters, giving totalLength 13 with the empty one still
// counted. Before RandPickSite, every module and every site list is empty.
TEST(SamplerState, InitializeAllocatesAnEmptySample) {
    SamplerFixture f(">a\nACGTACGTAC\n>b\n>c\nGGG\n");
    f.Setup();
    const int K = f.settings.motifCount;
    EXPECT_EQ(f->inputs.seqCount, 3);
    EXPECT_EQ(f->inputs.totalLength, 13);
    EXPECT_EQ(f->state.moduleLength, 200);
    for (int i = 0; i < f->inputs.seqCount; ++i) {
        EXPECT_EQ(f->state.modules[i].moduleNum(), 0);
        EXPECT_TRUE(f->state.modules[i].moduleStarts.empty());
        EXPECT_EQ(f->state.modules[i].logRatio, 0.0);
    }
    for (const SiteLists* sample : {&f->state.curSites, &f->state.bestSites}) {
        ASSERT_EQ(sample->size(), static_cast<std::size_t>(K));
        for (const MotifSites& lists : *sample) {
            ASSERT_EQ(lists.size(), 3u);
            for (const SiteList& list : lists) EXPECT_TRUE(list.empty());
        }
    }
    EXPECT_EQ(f->state.moduleStartPrior, 1);
    EXPECT_EQ(f->state.nonModulePrior, 1);
    // The test reads modulePrior entries 0 through K, one more than the motif count.
    for (int k = 0; k <= K; ++k) EXPECT_EQ(f->state.modulePrior[k], 1);
    for (const int b : f->state.basePrior) EXPECT_EQ(b, 1);
}

// Here the module length equals the whole input, 18 × 105 letters for this file. Each span is
// therefore its whole 105-letter sequence, and the start draw can only give 0.
TEST(SamplerState, IndependentModeCoversWholeSequences) {
    SamplerFixture f(ReadFile(DataPath("crp0.fa")));
    f.settings.independent = 1;
    f.settings.fixModuleLength = 0;
    f.Setup();
    EXPECT_EQ(f->state.moduleLength, 18 * 105);
    EXPECT_FALSE(f->LengthSampled()) << "-s never samples the module length";
    f->RandPickSite();
    for (int i = 0; i < f->inputs.seqCount; ++i) EXPECT_EQ(f->state.modules[i].moduleStarts[0], 0);
}

TEST(SamplerState, FirstSampleFollowsThePlacementRule) {
    const std::string crp = ReadFile(DataPath("crp0.fa"));
    const std::string mixed = ReadFile(DataPath("mixed_lengths.fa"));
    const std::vector<Config> configs = {
        {"defaults, sequences shorter than the module", crp, 3, 10, 14, 200, 0},
        {"one motif", crp, 1, 10, 14, 200, 0},
        {"modules shorter than the sequences", crp, 3, 10, 14, 50, 0},
        {"fixed widths in a short module", crp, 2, 12, 12, 30, 0},
        {"slots one letter short: sites run past the module", crp, 3, 10, 10, 29, 0},
        {"wide motifs that cannot all fit", crp, 9, 5, 40, 200, 0},
        {"module shorter than the sites: packed inside the module", crp, 3, 10, 10, 25, 0},
        {"independent motifs", crp, 3, 10, 14, 200, 1},
        {"empty and short sequences", mixed, 3, 10, 14, 200, 0},
        {"empty and short sequences, fixed widths", mixed, 3, 10, 10, 200, 0},
        {"empty and short sequences, one narrow motif", mixed, 1, 5, 5, 200, 0},
        {"empty and short sequences, short modules", mixed, 2, 6, 9, 40, 0},
        {"empty and short sequences, independent", mixed, 5, 10, 14, 200, 1},
        {"sequence one letter short of the packed sites", ">a\n" + std::string(29, 'C') + "\n", 3,
         10, 10, 200, 0},
        {"sequence exactly as long as the sites", ">a\n" + std::string(30, 'G') + "\n", 3, 10, 10,
         200, 0},
    };
    // Each scenario runs under three seeds. The draw after RandPickSite is taken before
    // ExpectFirstSample reseeds, so that helper can confirm the placement used no extra draws.
    for (const auto& c : configs) {
        for (const unsigned int seed : {1u, 2u, 12345u}) {
            const std::string what = std::string(c.what) + ", seed " + std::to_string(seed);
            SamplerFixture f(c.fasta);
            Configure(f, c);
            f.Setup(seed);
            f->RandPickSite();
            const int next = std::rand();
            ExpectFirstSample(*f, seed, next, what);
            ExpectBestIsACopy(*f, what);
            EXPECT_TRUE(std::isfinite(f->state.bestLogPost)) << what;
            // Exact equality: bestLogPost must be the very value CalLogPostPrSample computes for
            // the first sample.
            EXPECT_EQ(f->state.bestLogPost, f->CalLogPostPrSample()) << what;
        }
    }
}

TEST(SamplerState, ShortSequencesGetOnlyTheSitesThatFit) {
    SamplerFixture f(ReadFile(DataPath("mixed_lengths.fa")));
    Configure(f, {"", "", 3, 10, 10, 200, 0});
    f.Setup();
    f->RandPickSite();
    // At index 4, any length from 20 to 29 makes the slots fail, so packing puts motif 0 at 0 and
    // motif 1 at 10; motif 2 would end at 30 and gets nothing. Index 2 is too short for a
    // 10-letter site, so it gets a module at 0 but no site.
    const int empty = 1, tiny = 2, short25 = 4;
    EXPECT_EQ(f->state.modules[empty].moduleNum(), 0);
    EXPECT_EQ(f->state.modules[tiny].moduleNum(), 1);
    EXPECT_EQ(f->state.modules[tiny].moduleStarts[0], 0);
    EXPECT_EQ(f->state.modules[short25].moduleStarts[0], 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Sites(f->state.curSites[k][empty]).empty()) << k;
        EXPECT_TRUE(Sites(f->state.curSites[k][tiny]).empty()) << k;
    }
    const std::string seq = f->inputs.seqs[short25].CStr();
    EXPECT_EQ(Sites(f->state.curSites[0][short25]),
              (std::vector<Site>{{seq.substr(0, 10), 0, 1, 0}}));
    EXPECT_EQ(Sites(f->state.curSites[1][short25]),
              (std::vector<Site>{{seq.substr(10, 10), 10, 1, 0}}));
    EXPECT_TRUE(Sites(f->state.curSites[2][short25]).empty());
    for (const int normal : {0, 3, 5}) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Sites(f->state.curSites[k][normal]).size(), 1u) << normal;
    }
}

TEST(SamplerState, SiteListOperations) {
    SamplerFixture f(">a\nACGTACGTACGTACGTACGTACGTACGTAC\n>b\nTTTTGGGGCCCCAAAATTTTGGGGCCCCAA\n");
    Configure(f, {"", "", 2, 5, 5, 200, 0});
    f.Setup();
    f->RandPickSite();

    // AddSite puts a site first: lists read in reverse order of insertion
    f->AddSite(f->state.curSites[1][0], NewSite("AAAAA", 3));
    // RandPickSite left one site in this list (gap (30 - 10) / 2 = 10 fits), so after two
    // additions it holds three, newest first.
    f->AddSite(f->state.curSites[1][0], NewSite("CCCCC", 9));
    const auto withAdded = Sites(f->state.curSites[1][0]);
    ASSERT_EQ(withAdded.size(), 3u);
    EXPECT_EQ(std::get<0>(withAdded[0]), "CCCCC");
    EXPECT_EQ(std::get<0>(withAdded[1]), "AAAAA");

    // copying replaces what the target held and keeps the list order
    f->AddSite(f->state.bestSites[0][1], NewSite("GGGGG", 1));
    // The extra node in best, plus the changed tally and strand in cur, makes the whole-sample
    // copy show two things: it drops the target's old nodes, and it carries tally and strand as
    // well as positions.
    f->state.curSites[0][0].front().tally = 42;
    f->state.curSites[0][0].front().strand = 0;
    f->CopySample(f->state.curSites, f->state.bestSites);
    ExpectBestIsACopy(*f, "whole-sample copy");

    // copying empty lists empties the target
    for (int i = 0; i < f->inputs.seqCount; ++i) f->state.curSites[1][i].clear();
    // The one-motif overload copies only motif 1's lists; motif 0 of best keeps the sites copied
    // above, as checked below.
    f->CopySample(f->state.curSites[1], f->state.bestSites[1]);
    for (int i = 0; i < f->inputs.seqCount; ++i)
        EXPECT_TRUE(Sites(f->state.bestSites[1][i]).empty());
    EXPECT_FALSE(Sites(f->state.bestSites[0][0]).empty())
        << "the one-motif copy leaves other motifs alone";
}
