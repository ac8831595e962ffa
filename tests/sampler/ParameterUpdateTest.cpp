// The parameters of an iteration from the current sample (posterior means and
// posterior draws) and the motif matrix file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/StochasticDistribution.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::Letters;
using testsupport::RunTool;
using testsupport::SamplerFixture;
using testsupport::ScratchDir;
using testsupport::WithoutSignificance;

namespace {

// Builds FASTA text with headers s0, s1, ... in input order, one sequence line per record, each
// line ending in a newline.
std::string Fasta(const std::vector<std::string>& seqs) {
    std::string text;
    for (std::size_t s = 0; s < seqs.size(); ++s)
        text += ">s" + std::to_string(s) + "\n" + seqs[s] + "\n";
    return text;
}

// Makes one sequence per requested length with Letters, passing the sequence's index as its second
// argument, and wraps them as FASTA.
std::string FastaOfLengths(const std::vector<int>& lengths) {
    std::vector<std::string> seqs;
    for (std::size_t s = 0; s < lengths.size(); ++s)
        seqs.push_back(Letters(lengths[s], static_cast<int>(s)));
    return Fasta(seqs);
}

// Gives sequence s `count` modules (starts highest first).
void SetModules(CGibbsDP& g, int s, int count) {
    MODULEINFO& mod = g.state.modules[s];
    mod.moduleStarts.resize(count);
    // With count 2 and a module length of 200 the starts become {200, 0}: modules are laid back to
    // back from position 0, whatever the sequence's length.
    for (int j = 0; j < count; ++j) mod.moduleStarts[j] = (count - 1 - j) * g.state.moduleLength;
}

// The site's text is the width-k slice of sequence s starting at pos, so motif k's width must be
// set before this is called.
void AddSiteAt(CGibbsDP& g, int k, int s, int pos) {
    SITEINFO site;
    site.pos = pos;
    site.site = g.inputs.seqs[s].Mid(pos, g.state.widths[k]);
    g.AddSite(g.state.curSites[k][s], site);
}

// One site to place: the motif index, the sequence index and the 0-based start in that sequence.
struct Site {
    int motif;
    int seq;
    int pos;
};

// A sampler over the given sequences with K motifs of the given widths, the
// modules and sites given, and its counts rebuilt as the score does.
void BuildState(SamplerFixture& f, const std::vector<int>& widths, int L, int independent,
                const std::vector<int>& modulesPerSeq, const std::vector<Site>& sites) {
    f.settings.motifCount = static_cast<int>(widths.size());
    f.settings.moduleLength = L;
    f.settings.independent = independent;
    // Setup takes one width range for every motif, with both ends at the first width; the loop
    // below then writes each motif's own width and resizes its count matrix to 4 zeroed entries
    // per column.
    f.settings.minWidth = f.settings.maxWidth = widths[0];
    f.Setup();
    for (int k = 0; k < f.settings.motifCount; ++k) {
        f->state.widths[k] = widths[k];
        f->state.countMat[k].assign(4 * widths[k], 0);
    }
    // modulesPerSeq needs one entry per sequence, and sites are added only after the modules
    // exist.
    for (int s = 0; s < f->inputs.seqCount; ++s) SetModules(*f, s, modulesPerSeq[s]);
    for (const Site& site : sites) AddSiteAt(*f, site.motif, site.seq, site.pos);
    // Scoring the sample rebuilds the count matrices and site totals from the site lists, so the
    // zeroed matrices end up holding the added sites' counts.
    f->CalLogPostPrSample();
}

// One output matrix per motif, each sized for that motif's current width, which is the form the
// parameter updates and ReadInputPWM write into.
MotifMatrices NewMatrices(const CGibbsDP& g) {
    MotifMatrices m(g.settings.motifCount);
    for (int k = 0; k < g.settings.motifCount; ++k) m.Resize(k, g.state.widths[k]);
    return m;
}

}  // namespace

TEST(ParameterUpdate, PosteriorMeans) {
    struct Case {
        const char* what;
        std::vector<int> lengths;
        int L;
        int independent;
        std::vector<int> modules;
        std::vector<Site> sites;
        double x;
        std::vector<double> pi;
    };
    // Expected values follow x = (M + 1) / (M + 1 + N - C + 1) and pi[0] = (n + 1) / (n + 1 + B +
    // 1), where M modules cover C of N positions, n sites have width 10 and B = C - 10n background
    // tokens. In the first case M 2, C 400 and N 1000 give 3/604, and B = 400 - 30 = 370 gives
    // 4/375.
    const std::vector<Case> cases = {
        {"one module of 200 in each of two sequences, three sites",
         {500, 500},
         200,
         0,
         {1, 1},
         {{0, 0, 10}, {0, 0, 40}, {0, 1, 100}},
         3.0 / 604,
         {4.0 / 375, 371.0 / 375}},
        // a module covers min(L, n) positions
        {"sequences shorter than the module length",
         {105, 105},
         200,
         0,
         {1, 1},
         {{0, 0, 10}, {0, 0, 40}, {0, 1, 70}},
         3.0 / 4,
         {4.0 / 185, 181.0 / 185}},
        {"short and long sequences",
         {105, 500},
         200,
         0,
         {1, 2},
         {{0, 0, 3}, {0, 1, 250}},
         4.0 / 105,
         {3.0 / 489, 486.0 / 489}},
        // two sites of 10 in a 15-letter module: no background token is left
        {"sites overrunning a short module",
         {15},
         200,
         0,
         {1},
         {{0, 0, 0}, {0, 0, 5}},
         2.0 / 3,
         {3.0 / 4, 1.0 / 4}},
        {"no module", {300}, 200, 0, {0}, {}, 1.0 / 302, {1.0 / 2, 1.0 / 2}},
        // every position is a token
        {"independent motifs",
         {500, 500},
         200,
         1,
         {1, 1},
         {{0, 0, 10}, {0, 0, 40}, {0, 1, 100}},
         0.9999999999,
         {4.0 / 975, 971.0 / 975}},
    };
    // In the second case each module covers only 105 positions, so C = N = 210 and x = 3 / (3 + 0
    // + 1). In the fourth, B = 15 - 20 would be negative, and the expected 3/4 shows it counted as
    // 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture f(FastaOfLengths(c.lengths));
        // Independent motifs keep x at 0.9999999999 and count every one of the 1000 positions as
        // covered, so B = 970.
        BuildState(f, {10}, c.L, c.independent, c.modules, c.sites);
        // Outputs start at -1 so that any value UpdateParameters fails to write makes the checks
        // fail.
        double x = -1.0;
        std::vector<double> pi(2, -1.0);
        MotifMatrices theta = NewMatrices(*f);
        // Writes the posterior means: x, then K + 1 mixture weights (the motifs first, background
        // last), then theta.
        f->UpdateParameters(&x, pi.data(), theta.data());
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(pi[0], c.pi[0]);
        EXPECT_DOUBLE_EQ(pi[1], c.pi[1]);
    }
}

TEST(ParameterUpdate, MatrixRowsArePosteriorMeans) {
    // sites ACN and GTN: column 2 holds no counted letter at all
    SamplerFixture f(Fasta({"ACNGTN" + Letters(200)}));
    // Motif 0 has width 3, with sites at 0 and 3 inside one 200-long module; Letters(200) only
    // pads the sequence.
    BuildState(f, {3}, 200, 0, {1}, {{0, 0, 0}, {0, 0, 3}});
    double x = 0.0;
    std::vector<double> pi(2);
    MotifMatrices theta = NewMatrices(*f);
    f->UpdateParameters(&x, pi.data(), theta.data());
    // Entries are indexed 4 x column + base, bases in A, C, G, T order. Each is (count + 1) /
    // (counted letters + 4): column 0 holds A and G, so A = 2/6. Column 2 holds two Ns, which are
    // not counted, so its entries are 1/4 and not 1/6.
    const std::vector<double> expected = {2.0 / 6, 1.0 / 6, 2.0 / 6, 1.0 / 6,  // A, G
                                          1.0 / 6, 2.0 / 6, 1.0 / 6, 2.0 / 6,  // C, T
                                          0.25,    0.25,    0.25,    0.25};    // N, N
    for (int e = 0; e < 12; ++e) EXPECT_DOUBLE_EQ(theta[0][e], expected[e]) << "entry " << e;
}

// One posterior draw takes its random numbers in a fixed order: the Beta of
// the module start (none for independent motifs), the mixture weights, then
// the matrix rows motif by motif and column by column.
TEST(ParameterUpdate, PosteriorDrawOrderAndShapes) {
    // Same check with modules and with independent motifs, whose draw has no Beta step.
    for (const int independent : {0, 1}) {
        SCOPED_TRACE(independent ? "independent motifs" : "modules");
        SamplerFixture f(FastaOfLengths({105, 400}));
        // Motif 0 (width 3) gets 3 sites and motif 1 (width 4) gets 1; sequence 0's module covers
        // only its 105 positions.
        BuildState(f, {3, 4}, 200, independent, {1, 1},
                   {{0, 0, 5}, {0, 1, 20}, {0, 1, 60}, {1, 1, 30}});
        const int K = f.settings.motifCount;
        double x = 0.0;
        std::vector<double> pi(K + 1);
        MotifMatrices theta = NewMatrices(*f);
        // The same seed precedes both the sampler's draws and the reference draws; the next rand
        // value must then match, which holds only if both consumed the same number of rand values.
        std::srand(77);
        f->SampleParameters(&x, pi.data(), theta.data());
        const int after = std::rand();

        // the same draws made one by one: 2 modules covering 105 + 200 of 505
        // positions; 3 + 1 sites of widths 3 and 4
        std::srand(77);
        CStochasticDistribution variates;
        // Beta(M + 1, N - C + 1) with M 2, C 305 and N 505, i.e. Beta(3, 201).
        const double expectedX = independent ? 0.9999999999 : variates.Beta(2 + 1, 505 - 305 + 1);
        // Background tokens are the covered positions minus the 3 x 3 + 1 x 4 site letters: 305 -
        // 13 = 292 with modules, 505 - 13 = 492 with independent motifs.
        const int bg = independent ? 505 - 9 - 4 : 305 - 9 - 4;
        // Dirichlet shapes: each motif's site count plus 1, then the background tokens plus 1.
        const int shapes[] = {3 + 1, 1 + 1, bg + 1};
        std::vector<double> expectedPi(K + 1);
        variates.Dirichlet(shapes, K + 1, expectedPi.data());
        std::vector<std::vector<double>> rows;
        for (int k = 0; k < K; ++k) {
            for (int j = 0; j < f->state.widths[k]; ++j) {
                int e[4];
                // Each column is drawn from a Dirichlet with its letter counts plus 1, in A, C, G,
                // T order.
                for (int b = 0; b < 4; ++b) e[b] = f->state.countMat[k][4 * j + b] + 1;
                rows.emplace_back(4);
                variates.Dirichlet(e, 4, rows.back().data());
            }
        }
        EXPECT_EQ(std::rand(), after) << "the same number of draws";
        // Equality is exact: the same seed and call order must give bit-identical values.
        EXPECT_EQ(x, expectedX);
        for (int k = 0; k <= K; ++k) EXPECT_EQ(pi[k], expectedPi[k]) << "weight " << k;
        std::size_t r = 0;
        for (int k = 0; k < K; ++k) {
            for (int j = 0; j < f->state.widths[k]; ++j, ++r) {
                for (int b = 0; b < 4; ++b)
                    EXPECT_EQ(theta[k][4 * j + b], rows[r][b]) << k << " " << j;
            }
        }
    }
}

// Files that read cleanly: the rows are smoothed and normalised, the widths,
// matrices and count-matrix storage of the motifs read are replaced, the
// other motifs keep theirs, and blocks beyond the K-th are left out.
TEST(MotifMatrixFile, ReadsAndSmoothsTheRows) {
    const double S1 = 40.4;  // 1.01 x (10 + 0 + 0 + 30)
    // Each entry gets a quarter of 1% of its row's sum before the row is normalised. The row 0 5 0
    // 0 sums to 5, so each entry gains 0.0125 and the total becomes 5.05; the all-ones row stays
    // at 0.25 each.
    const std::vector<double> block = {10.1 / S1,     0.1 / S1,      0.1 / S1,      30.1 / S1,  //
                                       0.25,          0.25,          0.25,          0.25,       //
                                       0.0125 / 5.05, 5.0125 / 5.05, 0.0125 / 5.05, 0.0125 / 5.05};
    // One block: the line ">3" gives width 3, followed by three rows of four numbers.
    const std::string tabs = ">3\n10\t0\t0\t30\n1\t1\t1\t1\n0\t5\t0\t0\n";
    struct Case {
        const char* what;
        int K;
        std::string text;
    };
    // The second case adds a header line before the block and text after the width; the third asks
    // for one motif, so the second block is left out.
    const std::vector<Case> cases = {
        {"tabs", 2, tabs},
        {"blanks, mixed separators, CR LF, no final line end", 2,
         "motifs\n>3 first\r\n10 0 0 30\r\n 1\t1  1 1\t\n0.0 5e0 0 0"},
        {"a block beyond the K-th", 1, tabs + ">1\n1\t2\t3\t4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture f(Fasta({Letters(300)}));
        // Every motif starts at width 11. The file's width 3 for motif 0 is then visible, and the
        // other motifs can be checked for keeping 11.
        BuildState(f, std::vector<int>(c.K, 11), 200, 0, {1}, {});
        f.settings.start = {StartKind::kMatrixFile, f.scratch.Write("pwm.txt", c.text)};
        SetupError error;
        // LoadInputPWM parses the file into the inputs; on failure, error.line names the line at
        // fault.
        ASSERT_TRUE(LoadInputPWM(f.settings, &f.inputs, &error)) << error.line;
        MotifMatrices theta = NewMatrices(*f);
        // 0.125 fills all 44 entries of a width-11 matrix and marks any entry that ReadInputPWM
        // leaves alone.
        for (int k = 0; k < c.K; ++k) {
            for (int e = 0; e < 44; ++e) theta[k][e] = 0.125;
        }
        f->ReadInputPWM(theta);
        ASSERT_EQ(f->state.widths[0], 3);
        for (int e = 0; e < 12; ++e) {
            EXPECT_DOUBLE_EQ(theta[0][e], block[e]) << "entry " << e;
            // Motif 0's count matrix now has 4 x 3 entries, all 0.
            EXPECT_EQ(f->state.countMat[0][e], 0) << "entry " << e;
        }
        for (int k = 1; k < c.K; ++k) {
            EXPECT_EQ(f->state.widths[k], 11);
            for (int e = 0; e < 44; ++e)
                EXPECT_EQ(theta[k][e], 0.125) << "motif " << k << " entry " << e;
        }
    }
}

// The file's matrices replace the computed ones in the first iteration only;
// the sites drawn then have the file's width.
TEST(MotifMatrixFile, AppliedInTheFirstIteration) {
    // The sequences come from crp0.fa, so the fixture gets no inline text.
    SamplerFixture f("");
    f.run.setup.source.seqFile = DataPath("crp0.fa").c_str();
    f.settings.motifCount = 2;
    f.settings.maxIter = 2;
    f.settings.burnIn = 1;
    f.run.setup.seed = 5;
    std::string rows;
    // Six rows alternating "2 2 0 0" and "0 0 1 3", each summing to 4, so smoothing adds 0.01 per
    // entry and each row divides by 4.04.
    for (int j = 0; j < 6; ++j) rows += j % 2 ? "0 0 1 3\n" : "2 2 0 0\n";
    f.settings.start = {StartKind::kMatrixFile, f.scratch.Write("pwm.txt", ">6\n" + rows)};
    ASSERT_TRUE(f.run.SetUpRun()) << f.run.setupError.line;
    // Motif 1 has no block in the file and must keep the width the setup gave it.
    const int otherWidth = f->state.widths[1];
    f.run.RunIteration(1);
    ASSERT_EQ(f->state.widths[0], 6);
    EXPECT_EQ(f->state.widths[1], otherWidth);
    for (int j = 0; j < 6; ++j) {
        const std::vector<double> v =
            j % 2 ? std::vector<double>{0, 0, 1, 3} : std::vector<double>{2, 2, 0, 0};
        for (int b = 0; b < 4; ++b) {
            // Row 0 expects 2.01/4.04 for A and C and 0.01/4.04 for G and T.
            EXPECT_DOUBLE_EQ(f.run.work.motifProb[0][4 * j + b], (v[b] + 0.01) / 4.04)
                << j << " " << b;
        }
    }
    // Every motif-0 site drawn in iteration 1 must be 6 letters long, and siteTotals must equal
    // the number of listed sites.
    int sites = 0;
    for (int s = 0; s < f->inputs.seqCount; ++s) {
        for (const SITEINFO& node : f->state.curSites[0][s]) {
            ++sites;
            EXPECT_EQ(node.site.GetLength(), 6);
        }
    }
    EXPECT_EQ(f->state.siteTotals[0], sites);
    // the second iteration computes the matrix from the first one's sample
    const std::vector<int> counts = f->state.countMat[0];
    // The second iteration builds its matrix from the counts of iteration 1's sample as (count +
    // 1) / (row total + 4).
    f.run.RunIteration(2);
    EXPECT_EQ(f->state.widths[0], 6);
    for (int j = 0; j < 6; ++j) {
        const int total = counts[4 * j] + counts[4 * j + 1] + counts[4 * j + 2] + counts[4 * j + 3];
        for (int b = 0; b < 4; ++b) {
            EXPECT_DOUBLE_EQ(f.run.work.motifProb[0][4 * j + b],
                             (counts[4 * j + b] + 1.0) / (total + 4))
                << j << " " << b;
        }
    }
}

namespace {

// Names of a directory's direct entries, used to check that a run left nothing there.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

}  // namespace

// A motif matrix file that cannot be used ends the run before it writes
// anything: one line naming the file (and the line at fault) on standard
// output, exit status 1, no results file.
TEST(MotifMatrixFile, ErrorsThroughTheBinary) {
    struct Case {
        const char* what;
        std::string text;  // file contents; the file is missing when empty and `missing`
        int line;          // the line named in the message, 0 for none
        std::vector<std::string> extra;
        bool missing = false;
    };
    std::string wide = ">50\n";
    for (int j = 0; j < 50; ++j) wide += "1 1 1 1\n";
    const std::vector<Case> cases = {
        {"no such file", "", 0, {}, true},
        {"empty file", "", 0, {}},
        {"no block", "1\t1\t1\t1\n", 0, {}},
        {"width 0", ">0\n", 1, {}},
        {"width not a number", "\n>x\n1 1 1 1\n", 2, {}},
        {"width 50", wide, 1, {}},
        {"three numbers", "# motifs\n>2\n1 2 3\n1 1 1 1\n", 3, {}},
        {"five numbers", ">2\n1 2 3 4 5\n1 1 1 1\n", 2, {}},
        {"negative number", ">2\n1 1 1 1\n1 -1 1 1\n", 3, {}},
        {"infinite number", ">1\n1 1 inf 1\n", 2, {}},
        {"not a number", ">1\n1 nan 1 1\n", 2, {}},
        {"commas", ">1\n1,1,1,1\n", 2, {}},
        {"letters after a number", ">1\n1 1 1 1x\n", 2, {}},
        {"blank row", ">1\n\n1 1 1 1\n", 2, {}},
        {"row summing to 0", ">2\n1 1 1 1\n0\t0\t0\t0\n", 3, {}},
        {"block cut short by the end of the file", ">3\n1 1 1 1\n", 2, {}},
        {"second of two blocks", ">1\n1 1 1 1\n>0\n", 3, {"-K", "2"}},
    };
    // Matrix files live in their own scratch directory, so a run's working directory holds only
    // what that run writes.
    ScratchDir files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh working directory per case keeps files from one case from showing up in
        // another's check.
        ScratchDir cwd;
        // For the missing-file case only a path is made; nothing is written there.
        const std::string path =
            c.missing ? files.File("missing.txt") : files.Write("pwm.txt", c.text);
        std::vector<std::string> args = {"-i", DataPath("crp0.fa"), "-n", "5", "-S", "1", "-M",
                                         path};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto run = RunTool(args, cwd.path());
        EXPECT_EQ(run.status, 1);
        // The message starts with the path, then ", line N: " when a line is named, or ": "
        // otherwise.
        const std::string prefix = "Motif matrix file error: " + path +
                                   (c.line > 0 ? ", line " + std::to_string(c.line) + ": " : ": ");
        // rfind from position 0 matches only a prefix, so this checks that the output starts with
        // it.
        EXPECT_EQ(run.out.rfind(prefix, 0), 0u) << run.out;
        // The only newline is the last character, so the output is exactly one line.
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
        EXPECT_EQ(WithoutSignificance(run.err), "");
        EXPECT_TRUE(Entries(cwd.path()).empty()) << "files written";
    }
}

TEST(MotifMatrixFile, UsableFilesThroughTheBinary) {
    // 49 rows make the widest block accepted.
    std::string widest = ">49\n";
    for (int j = 0; j < 49; ++j) widest += "1\t2\t3\t4\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> extra;
        bool warning;
    };
    // The first case passes no -K; the last gives two blocks for one motif and must finish with a
    // warning.
    const std::vector<Case> cases = {
        {"one block for three motifs",
         ">12\n" +
             [] {
                 std::string rows;
                 // Row j is "5 1 1 j", so every row has a nonzero sum.
                 for (int j = 0; j < 12; ++j) rows += "5 1 1 " + std::to_string(j) + "\n";
                 return rows;
             }(),
         {},
         false},
        {"width 49", widest, {"-K", "1"}, false},
        {"two blocks for one motif", ">1\n1 1 1 1\n>2\n1 1 1 1\n1 1 1 1\n", {"-K", "1"}, true},
    };
    ScratchDir files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir cwd;
        const std::string path = files.Write("pwm.txt", c.text);
        std::vector<std::string> args = {"-i", DataPath("crp0.fa"), "-n", "50", "-S", "2", "-M",
                                         path};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto run = RunTool(args, cwd.path());
        EXPECT_EQ(run.status, 0);
        // The run must report the 18 input sequences and finish iteration 50.
        EXPECT_NE(run.out.find("\nInput 18 sequences.\nFinish runing iteration 50.\n"),
                  std::string::npos)
            << run.out;
        // Only the extra-block case warns: one stderr line that names the file and says "ignored".
        if (c.warning) {
            const std::string err = WithoutSignificance(run.err);
            EXPECT_NE(err.find(path), std::string::npos) << err;
            EXPECT_NE(err.find("ignored"), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        } else {
            EXPECT_EQ(WithoutSignificance(run.err), "");
        }
    }
}
