// The threaded sweep against the one-thread steps (whole likelihood tables,
// ApproxSampleCurSeq, SampleSites, ProbSeqGParam): from the same generator
// state both make the same modules, length-move verdict, sites and
// likelihood, and take the same number of random draws, at any thread count
// and with blocks small enough that sequences are taken a few at a time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sampler/ReferenceSteps.h"
#include "sampler/SequenceSweep.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ExpectSameSample;
using testsupport::SamplerFixture;

// Sequences of very different lengths (empty, shorter than a motif, long),
// with N and lower case, and planted words.
std::string VariedFasta() {
    // The fixed seed makes every call return the same text, so both fixtures below parse identical
    // sequences.
    std::mt19937 gen(31);
    const std::string letters = "ACGTACGTACGTACGTNacgt";
    // The zero lengths give empty sequences, and 3 and 11 are shorter than the 12-letter planted
    // word.
    const int lengths[] = {140, 0, 3, 900, 60, 11, 300, 0, 250, 2200, 75, 400};
    std::string fasta;
    int index = 0;
    for (int n : lengths) {
        std::string seq;
        for (int i = 0; i < n; ++i) seq += letters[gen() % letters.size()];
        // A word is planted only while p + 12 < n, with gaps of 50 to 129 letters. For n = 60 one
        // word goes at 5, and the next p of at least 55 stops the loop. Sequences of 17 letters or
        // fewer get none.
        for (int p = 5; p + 12 < n; p += 50 + static_cast<int>(gen() % 80)) {
            // The second word is the reverse complement of the first, so planted sites can appear
            // on either strand.
            seq.replace(p, 12, gen() % 2 ? "TTGACAGCTAGC" : "GCTAGCTGTCAA");
        }
        fasta += ">s" + std::to_string(index++) + "\n" + seq + "\n";
    }
    return fasta;
}

struct Case {
    int threads;
    int bothStrands;
    int moduleLength;
    int independent;
    long long blockLetters;
    long long blockCandidates;
    long long keptRowBytes;  // 0: site sampling makes the rows again
};

class Sweep : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(Sweep, DrawsAsTheOneThreadSteps) {
    const Case c = GetParam();
    const std::string fasta = VariedFasta();
    SamplerFixture one(fasta);
    SamplerFixture swept(fasta);
    // Both fixtures must get the same settings before Setup, or their states would differ before
    // any draw.
    for (SamplerFixture* g : {&one, &swept}) {
        g->settings.bothStrands = c.bothStrands;
        g->settings.moduleLength = c.moduleLength;
        g->settings.independent = c.independent;
    }
    one.Setup(21);
    swept.Setup(21);
    ReferenceSteps steps(*one);
    // Reseeding before each RandPickSite gives both samplers the same initial sites.
    std::srand(99);
    one->RandPickSite();
    std::srand(99);
    swept->RandPickSite();

    const int K = one.settings.motifCount;
    const int S = one->inputs.seqCount;
    std::vector<int> lengths(S);
    std::vector<std::vector<double>> store(S);
    std::vector<double*> tables(S);
    for (int s = 0; s < S; ++s) {
        lengths[s] = one->inputs.seqs[s].GetLength();
        // Each sequence gets lengths[s] rows of 2K+1 doubles, zeroed here and filled by
        // CalLogBgPrPos and CalLogPrPos through the pointers in tables.
        store[s].assign(static_cast<std::size_t>(lengths[s]) * (2 * K + 1), 0.0);
        tables[s] = store[s].data();
    }
    one->CalLogBgPrPos(tables.data(), lengths.data());
    SequenceSweep sweep(c.threads, *swept, c.blockLetters, c.blockCandidates, c.keptRowBytes);
    EXPECT_EQ(sweep.Threads(), c.threads);
    EXPECT_EQ(sweep.KeepsRows(), c.keptRowBytes > 0);

    std::vector<double> pi(K + 1);
    MotifMatrices theta(K);
    for (int k = 0; k < K; ++k) theta.Resize(k, one->state.widths[k]);
    int modulesDrawn = 0;
    int sitesDrawn = 0;
    for (int iteration = 0; iteration < 10; ++iteration) {
        double x = 0.0;
        std::srand(1000 + iteration);
        // This call is made on `one` only, to fill theta. Its x and pi are overwritten next, and
        // the generator is reseeded before any compared draw.
        one->SampleParameters(&x, pi.data(), theta.data());
        x = 0.01 * (1 + iteration % 3);  // generous weights, so that every iteration draws some
        for (int k = 0; k < K; ++k) pi[k] = 0.004 + 0.002 * k;
        // pi[K] takes the remainder so the weights sum to 1. For K = 3: 0.004 + 0.006 + 0.008 =
        // 0.018, so pi[3] = 0.982.
        pi[K] = 1.0 - (0.004 * K + 0.002 * K * (K - 1) / 2);

        const int move = iteration % 5 - 1;  // -1 .. 3
        int oneMove = move;
        int sweptMove = move;
        // Only the reference tables are recomputed here; the sweep receives theta through
        // SetParameters.
        one->CalLogPrPos(tables.data(), lengths.data(), theta.data());
        std::srand(2000 + iteration);
        for (int s = 0; s < S; ++s) steps.ApproxSampleCurSeq(s, x, pi.data(), tables[s], &oneMove);
        // The value after the reference draws marks how many draws were taken. An equal next value
        // on the sweep side shows it took the same number.
        const int oneNext = std::rand();
        sweep.SetParameters(*swept, x, pi.data(), theta.data());
        std::srand(2000 + iteration);
        sweep.SampleModules(*swept, &sweptMove);
        EXPECT_EQ(std::rand(), oneNext) << "module draws taken";
        EXPECT_EQ(sweptMove, oneMove);

        std::srand(3000 + iteration);
        for (int s = 0; s < S; ++s) {
            // The window is capped at the sequence length. With moduleLength 120 on the 75-letter
            // sequence, m = 75 and the window ends at start + 74.
            const int m = std::min(one->state.moduleLength, lengths[s]);
            for (int j = 0; j < one->state.modules[s].moduleNum(); ++j) {
                const int start = one->state.modules[s].moduleStarts[j];
                steps.SampleSites(pi.data(), tables[s], s, start + m - 1, m);
            }
        }
        const int oneAfterSites = std::rand();
        std::srand(3000 + iteration);
        sweep.SampleSites(*swept);
        EXPECT_EQ(std::rand(), oneAfterSites) << "site draws taken";
        ExpectSameSample(*one, *swept);
        EXPECT_EQ(one->CalLogPostPrSample(), swept->CalLogPostPrSample());

        double ll = 0.0;
        for (int s = 0; s < S; ++s) ll += steps.ProbSeqGParam(s, x, pi.data(), tables[s]);
        // The values are compared exactly, not within a tolerance.
        EXPECT_EQ(sweep.LogLikelihood(*swept), ll);
        modulesDrawn += one->CountModule(one->state.modules);
        for (int k = 0; k < K; ++k) sitesDrawn += one->state.siteTotals[k];
    }
    EXPECT_GT(modulesDrawn, 10);  // the comparison covered real samples
    EXPECT_GT(sitesDrawn, 10);
}

// Blocks of 500 or 700 letters are far below the 2200-letter sequence, so the sweep takes
// sequences a few at a time. Each block setting is run both with kept rows and with 0.
INSTANTIATE_TEST_SUITE_P(Threads, Sweep,
                         ::testing::Values(Case{1, 1, 200, 0, 1LL << 18, 1LL << 19, 1LL << 25},
                                           Case{1, 1, 200, 0, 1LL << 18, 1LL << 19, 0},
                                           Case{3, 1, 200, 0, 1LL << 18, 1LL << 19, 1LL << 25},
                                           Case{2, 1, 120, 0, 500, 3000, 0},
                                           Case{2, 1, 120, 0, 500, 3000, 1LL << 25},
                                           Case{4, 0, 200, 0, 700, 2000, 1LL << 25},
                                           Case{2, 0, 200, 0, 700, 2000, 0},
                                           Case{3, 1, 200, 1, 1000, 5000, 1LL << 25}));
