// Realignment of each motif's final sites (AlignSites).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "support/TestSupport.h"

using testsupport::SamplerFixture;
using testsupport::SetRecorded;

namespace {

using Site = std::tuple<std::string, int, int, int>;  // site, pos, strand, tally
using Lists = std::vector<std::vector<Site>>;         // per sequence, in list order

// Copies a motif's site lists into plain tuples, per sequence and in list order, so that whole
// alignments can be compared with EXPECT_EQ and printed on failure; a change of order counts as a
// difference.
Lists Snapshot(CGibbsDP& g, const MotifSites& lists) {
    Lists out(g.inputs.seqCount);
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        for (const SITEINFO& node : lists[s]) {
            out[s].emplace_back(node.site.CStr(), node.pos, node.strand, node.tally);
        }
    }
    return out;
}

// The count matrix is reset to 4 x w zeros so that its size matches the new width.
void SetWidth(CGibbsDP& g, int k, int w) {
    g.state.widths[k] = w;
    g.state.countMat[k].assign(4 * w, 0);
}

// Appends a final site of motif k at pos of sequence s; strand 1 forward, 0 reverse.
void AddFinalSite(CGibbsDP& g, int k, int s, int pos, int strand, int tally) {
    SITEINFO node;
    const CString word = g.inputs.seqs[s].Mid(pos, g.state.widths[k]);
    // Reverse-strand sites store the reversed word, the same form that ReferenceAlign rebuilds and
    // that the letters check compares with the cut.
    node.site = strand == 1 ? word : Reverse(word);
    node.pos = pos;
    node.strand = strand;
    node.tally = tally;
    SiteList& list = g.state.bestSites[k][s];
    // A forward_list only inserts after a node, so the loop walks to the last node and sites keep
    // the order in which they were added.
    auto tail = list.before_begin();
    while (std::next(tail) != list.end()) ++tail;
    list.insert_after(tail, node);
}

// Letters from a fixed generator (mt19937's sequence is the same everywhere).
std::string RandomLetters(std::mt19937& gen, int n, const std::string& alphabet = "ACGT") {
    std::string s;
    // The modulo keeps the index inside the alphabet; with the 19-letter alphabet used below, the
    // repeated A, C, G and T make plain bases more common than N, R or Y.
    for (int i = 0; i < n; ++i) s += alphabet[gen() % alphabet.size()];
    return s;
}

// What ReferenceAlign predicts for every motif, compared field by field with the sampler's state
// after AlignSites.
struct Alignment {
    std::vector<Lists> lists;                // per motif
    std::vector<int> siteTotals;             // per motif
    std::vector<std::vector<int>> countMat;  // per motif: the counts of the last alignment made
};

// AlignSites written word by word from its definition, with the tool's string
// and word-score functions.
Alignment ReferenceAlign(CGibbsDP& g) {
    // R is the number of recorded iterations, and a motif is realigned only if its strongest tally
    // reaches H = R / 2; with R = 600, H is 300, so a tally of 299 leaves the sites alone and 300
    // aligns them.
    const int R = g.settings.maxIter - g.settings.burnIn;
    const int H = R / 2;
    Alignment out;
    std::vector<Lists>& result = out.lists;
    std::vector<int>& totals = out.siteTotals;
    for (int k = 0; k < g.settings.motifCount; ++k) {
        const int w = g.state.widths[k];
        Lists lists = Snapshot(g, g.state.bestSites[k]);
        // Only A, C, G and T are counted per column; N and ambiguity letters such as R or Y add
        // nothing.
        const auto counts = [&](const Lists& l) {
            std::vector<int> c(4 * w, 0);
            for (const auto& seqSites : l) {
                for (const Site& site : seqSites) {
                    const std::string& letters = std::get<0>(site);
                    for (int j = 0; j < w; ++j) {
                        const auto b = std::string("ACGT").find(letters[j]);
                        if (b != std::string::npos) ++c[4 * j + b];
                    }
                }
            }
            return c;
        };
        // An alignment's score is the sum over all cells of ln(count!) less the background log
        // probability of its words; higher is better.
        const auto score = [&](const std::vector<int>& c, double bg) {
            double t = 0.0;
            for (int j = 0; j < w; ++j) {
                for (int b = 0; b < 4; ++b) t += logGamma(c[4 * j + b] + 1);
            }
            return t - bg;
        };
        std::vector<int> entry;
        double bg0 = 0.0;
        int strongest = 0;
        for (const auto& seqSites : lists) {
            for (const Site& site : seqSites) {
                entry.push_back(std::get<1>(site));
                // bg0 scores the found words as they are stored, so a reverse-strand site's
                // background uses its reversed letters.
                bg0 += g.CalLogBgPr(std::get<0>(site).c_str());
                strongest = std::max(strongest, std::get<3>(site));
            }
        }
        const int n = static_cast<int>(entry.size());
        // The site total is n when n <= 2, 1 when the strongest tally is below H, and n otherwise;
        // for example, tallies {299, 100, 299, 50} give 1.
        totals.push_back(n <= 2 ? n : strongest < H ? 1 : n);
        out.countMat.push_back(counts(lists));
        // When there are too few or too weak sites, the lists are returned unchanged, but countMat
        // still holds their counts.
        if (n <= 2 || strongest < H) {
            result.push_back(lists);
            continue;
        }
        // kept holds the best-scoring lists; it starts as the found ones, so a pass must score
        // strictly higher to replace them.
        Lists kept = lists;
        double best = score(counts(lists), bg0);
        // There are twenty passes, and each starts from the lists that the previous pass left, not
        // from kept.
        for (int pass = 0; pass < 20; ++pass) {
            const std::vector<int> c = counts(lists);
            std::vector<double> theta(4 * w);
            // Add-one estimate over the n sites: with n = 9 and a column count of 3, theta is 4 /
            // 13.
            for (int e = 0; e < 4 * w; ++e) theta[e] = static_cast<double>(c[e] + 1) / (n + 4);
            double bg = 0.0;
            int i = 0;
            for (int s = 0; s < g.inputs.seqCount; ++s) {
                const CString& seq = g.inputs.seqs[s];
                for (Site& site : lists[s]) {
                    // The window is centred on the site's found start (entry), not its current
                    // one, so a site never moves more than 5 from where it was found.
                    const int o = entry[i++];
                    // The window is clipped to the sequence. A site found at 25 with w = 10 in 40
                    // letters gives lo 20 and hi 30, since 30 + 10 = 40 still fits. A site at 5
                    // gives lo 0 and hi 10. A sequence exactly w long gives one start.
                    const int lo = std::max(o - 5, 0);
                    int hi = o + 5;
                    if (hi + w > seq.GetLength()) hi = seq.GetLength() - w;
                    const int m = hi - lo + 1;
                    // Each start has two slots, even for forward and odd for reverse; the value
                    // -2000 shuts the reverse slot off under -r 0.
                    std::vector<double> slots(2 * m);
                    for (int t = lo; t <= hi; ++t) {
                        const CString x = seq.Mid(t, w);
                        const double gb = g.CalLogBgPr(x);
                        slots[2 * (t - lo)] = g.CalLogMotifPr(x, theta.data()) - gb;
                        slots[2 * (t - lo) + 1] =
                            g.settings.bothStrands ? g.CalLogMotifPr(Reverse(x), theta.data()) - gb
                                                   : -2000.0;
                    }
                    // The weights are cumulative sums of exp of each slot's distance below the
                    // best slot. A slot more than 200 below adds nothing, so its cumulative weight
                    // equals the previous one and it can never be drawn.
                    const int mx = Maximum(slots.data(), 2 * m);
                    std::vector<double> weight(2 * m);
                    double acc = 0.0;
                    for (int v = 0; v < 2 * m; ++v) {
                        const double d = slots[v] - slots[mx];
                        if (d > -200) acc += std::exp(d);
                        weight[v] = acc;
                    }
                    const double total = weight[2 * m - 1];
                    // The extra 0.1 on the last cumulative weight makes sure the search below
                    // stops, since u is at most total.
                    weight[2 * m - 1] += 0.1;
                    // There is one rand() per site per pass; the matching test checks that
                    // AlignSites takes exactly as many.
                    const double u = std::rand() / 2147483648.0 * total;
                    int v = 0;
                    while (!(u < weight[v])) ++v;
                    // The start comes from the drawn slot v, while the strand and the orientation
                    // of the letters come from mx, the best slot.
                    const int pos = lo + v / 2;
                    const CString x = seq.Mid(pos, w);
                    bg += g.CalLogBgPr(x);
                    site = Site((mx % 2 == 1 ? Reverse(x) : x).CStr(), pos, mx % 2 == 1 ? 0 : 1,
                                std::get<3>(site));
                }
            }
            // countMat is overwritten after every pass, so it ends with the last pass's counts
            // even when kept is an earlier alignment.
            out.countMat.back() = counts(lists);
            const double current = score(out.countMat.back(), bg);
            // The comparison is strictly greater, so on ties, as in the all-A case, the found
            // sites stay.
            if (current > best) {
                best = current;
                kept = lists;
            }
        }
        result.push_back(kept);
    }
    return out;
}

}  // namespace

// Each sequence is 20 random letters, then the word, then 20 more letters, so the word starts at
// 20. Site i is put at 20 - i, which means sequence 0's site already sits on the word.
TEST(SiteAlignment, SmallOrWeakMotifsAreLeftAsFound) {
    // R = 600, H = 300. Motif 0 gets the listed sites (tallies), each found a
    // little before the planted word, so that an alignment would move them.
    struct Case {
        const char* what;
        std::vector<int> tallies;
        int siteTotal;
        bool aligned;
    };
    const std::vector<Case> cases = {
        {"no site", {}, 0, false},
        {"one site", {600}, 1, false},
        {"two sites", {600, 600}, 2, false},
        {"strongest site below R / 2", {299, 100, 299, 50}, 1, false},
        {"strongest site at R / 2 is aligned", {300, 100, 10, 50}, 4, true},
    };
    const std::string word = "GATTACAGGC";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 gen(7);
        std::string fasta;
        for (int s = 0; s < 4; ++s)
            fasta += ">s\n" + RandomLetters(gen, 20) + word + RandomLetters(gen, 20) + "\n";
        SamplerFixture g(fasta);
        g.settings.motifCount = 1;
        g.Setup();
        // This sets 600 recorded iterations, so H is 300.
        SetRecorded(g.settings, 600);
        SetWidth(*g, 0, 10);
        for (std::size_t i = 0; i < c.tallies.size(); ++i) {
            AddFinalSite(*g, 0, static_cast<int>(i), 20 - static_cast<int>(i), 1, c.tallies[i]);
        }
        const Lists found = Snapshot(*g, g->state.bestSites[0]);

        g->AlignSites();

        EXPECT_EQ(g->state.siteTotals[0], c.siteTotal);
        // Whether the sites were aligned or not, the current sites must afterwards equal the final
        // ones.
        EXPECT_EQ(Snapshot(*g, g->state.curSites[0]), Snapshot(*g, g->state.bestSites[0]));
        if (c.aligned) {
            EXPECT_NE(Snapshot(*g, g->state.bestSites[0]), found);
        } else {
            EXPECT_EQ(Snapshot(*g, g->state.bestSites[0]), found);
        }
    }
}

TEST(SiteAlignment, SitesMoveOntoThePlantedWordUpToTheSequenceEnds) {
    // Eight 40-letter sequences hold one copy of a 10-letter word: at the
    // start of sequence 0 (site found 5 after it), at the very end of
    // sequence 1 (site found 5 before it), reverse complemented in sequence 2
    // (site found as forward), and at 12 in the others.
    const std::string word = "GATTACAGGC";
    const int w = 10;
    struct Expected {
        int pos;
        int strand;
    };
    for (const int both : {1, 0}) {
        SCOPED_TRACE(both ? "both strands" : "-r 0");
        std::mt19937 gen(11);
        std::vector<std::string> seqs;
        seqs.push_back(word + RandomLetters(gen, 30));
        seqs.push_back(RandomLetters(gen, 30) + word);
        seqs.push_back(RandomLetters(gen, 15) + Reverse(word.c_str()).CStr() +
                       RandomLetters(gen, 15));
        for (int s = 3; s < 8; ++s)
            seqs.push_back(RandomLetters(gen, 12) + word + RandomLetters(gen, 18));
        std::string fasta;
        for (const auto& s : seqs) fasta += ">s\n" + s + "\n";
        SamplerFixture g(fasta);
        g.settings.motifCount = 1;
        g.settings.bothStrands = both;
        g.Setup();
        SetRecorded(g.settings, 600);
        SetWidth(*g, 0, w);
        // Sequence 0's word at 0, found at 5, and sequence 1's word at 30, found at 25, both rely
        // on the window's clipping. Sequence 2's reversed word at 15 is found on the forward
        // strand.
        const std::vector<int> found = {5, 25, 15, 12, 12, 12, 12, 12};
        for (int s = 0; s < 8; ++s) AddFinalSite(*g, 0, s, found[s], 1, 600);

        g->AlignSites();

        const Lists aligned = Snapshot(*g, g->state.bestSites[0]);
        EXPECT_EQ(g->state.siteTotals[0], 8);
        ASSERT_EQ(aligned[0].size(), 1u);
        EXPECT_EQ(aligned[0][0], Site(word, 0, 1, 600));
        EXPECT_EQ(aligned[1][0], Site(word, 30, 1, 600));
        if (both) {
            // With both strands, the reversed copy is taken as a reverse site, and its stored
            // letters read as the word.
            EXPECT_EQ(aligned[2][0], Site(word, 15, 0, 600));
        }
        for (int s = 0; s < 8; ++s) {
            ASSERT_EQ(aligned[s].size(), 1u);
            const auto& [letters, pos, strand, tally] = aligned[s][0];
            // These bounds mirror the window: from max(found - 5, 0) to min(found + 5, 40 - w).
            EXPECT_GE(pos, std::max(found[s] - 5, 0));
            EXPECT_LE(pos, std::min(found[s] + 5, 40 - w));
            if (!both) {
                EXPECT_EQ(strand, 1);
            }
            const CString cut = g->inputs.seqs[s].Mid(pos, w);
            EXPECT_EQ(letters, (strand == 1 ? cut : Reverse(cut)).CStr());
            if (s >= 3) {
                EXPECT_EQ(aligned[s][0], Site(word, 12, 1, 600));
            }
        }
    }
}

TEST(SiteAlignment, WithoutABetterPassTheFinalSitesStayExactly) {
    // Every window of a run of A scores the same, so no pass can beat the
    // start; the lists keep their order, starts, strands and tallies.
    SamplerFixture g(">a\n" + std::string(30, 'A') + "\n>b\n" + std::string(12, 'A') + "\n>c\n" +
                     std::string(40, 'A') + "\n");
    g.settings.motifCount = 1;
    g.Setup();
    SetRecorded(g.settings, 600);
    SetWidth(*g, 0, 8);
    // Sequence b is 12 letters long and the width is 8, so its window holds the starts 0 to 4.
    AddFinalSite(*g, 0, 0, 22, 1, 420);
    AddFinalSite(*g, 0, 0, 3, 1, 300);
    AddFinalSite(*g, 0, 1, 0, 1, 651);
    AddFinalSite(*g, 0, 2, 16, 1, 333);
    const Lists found = Snapshot(*g, g->state.bestSites[0]);

    g->AlignSites();

    EXPECT_EQ(g->state.siteTotals[0], 4);
    // Because kept is never replaced, the order, starts, strands and tallies all come back
    // unchanged.
    EXPECT_EQ(Snapshot(*g, g->state.bestSites[0]), found);
    EXPECT_EQ(Snapshot(*g, g->state.curSites[0]), found);
}

TEST(SiteAlignment, MatchesTheWordByWordDefinition) {
    // Random sequences with N, ambiguity letters and a planted word, sites at
    // both sequence ends and on both strands, a sequence as long as the
    // width, and two motifs (one too weak to align).
    struct Case {
        const char* what;
        int bothStrands;
        unsigned seed;
    };
    const std::vector<Case> cases = {
        {"both strands", 1, 3}, {"both strands, other draws", 1, 8}, {"-r 0", 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 gen(c.seed);
        const std::string alphabet = "ACGTACGTACGTACGTNRY";
        const std::string word = "TTGACATCGA";
        std::string fasta;
        for (int s = 0; s < 6; ++s) {
            fasta += ">s\n" + RandomLetters(gen, 3 + s, alphabet) + word +
                     RandomLetters(gen, 25, alphabet) + "\n";
        }
        fasta += ">w\n" + word + "\n";
        SamplerFixture g(fasta);
        g.settings.motifCount = 2;
        g.settings.bothStrands = c.bothStrands;
        g.Setup();
        SetRecorded(g.settings, 100);
        SetWidth(*g, 0, 10);
        SetWidth(*g, 1, 7);
        // gen() % (n - 9) gives starts from 0 to n - 10, so every width-10 site fits; the strands
        // are random and the tallies run from 50 to 55.
        for (int s = 0; s < 6; ++s) {
            const int n = g->inputs.seqs[s].GetLength();
            AddFinalSite(*g, 0, s, static_cast<int>(gen() % (n - 9)), static_cast<int>(gen() % 2),
                         50 + s);
        }
        // The extra sites sit at the start of sequence 0, at the end of sequence 5 on the reverse
        // strand, and on the 10-letter sequence w, whose window holds a single start. With R =
        // 100, tallies of 80 reach H = 50, so motif 0 is aligned.
        AddFinalSite(*g, 0, 0, 0, 1, 80);
        AddFinalSite(*g, 0, 5, g->inputs.seqs[5].GetLength() - 10, 0, 80);
        AddFinalSite(*g, 0, 6, 0, 0, 10);
        // Motif 1's tallies of 49 stay below H = 50, so its sites are left as found and its total
        // is 1.
        for (int s = 0; s < 4; ++s) AddFinalSite(*g, 1, s, 2 * s, 1, 49);

        const Lists found = Snapshot(*g, g->state.bestSites[0]);
        // Both runs start from the same seed, so their draws line up; the rand() after each run
        // must agree, which shows that both took the same number of draws.
        std::srand(c.seed);
        const Alignment expected = ReferenceAlign(*g);
        // This check makes sure the reference really moves sites; if the sites stayed as found,
        // the comparison would prove little.
        ASSERT_NE(expected.lists[0], found) << "the case must move sites";
        const int nextDraw = std::rand();
        std::srand(c.seed);
        g->AlignSites();
        EXPECT_EQ(std::rand(), nextDraw) << "the same number of draws";

        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(Snapshot(*g, g->state.bestSites[k]), expected.lists[k]) << "motif " << k;
            EXPECT_EQ(Snapshot(*g, g->state.curSites[k]), expected.lists[k]) << "motif " << k;
            EXPECT_EQ(g->state.siteTotals[k], expected.siteTotals[k]) << "motif " << k;
            EXPECT_EQ(g->state.countMat[k], expected.countMat[k]) << "motif " << k;
        }
    }
}
