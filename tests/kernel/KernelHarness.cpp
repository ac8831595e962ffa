/*
 * Builds a real sampler on generated FASTA and derives the probability-space kernel inputs from
 * the same run. Sequences come from the case seed with consensus words planted on either strand.
 * Sampler settings are written before fixture.Setup, and widths, local or per-sequence background
 * and masks are applied after it. Random matrices that favour the words, mix weights and x then
 * fill the faithful tables through CalLogBgPrPos and CalLogPrPos. Each row's background slot is
 * turned into probabilities for SequenceArrays and kept as long double prefix sums for SlotSum.
 */
#include "kernel/KernelHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/Helpers.h"
#include "kernel/RowBackground.h"

namespace kerneltest {

namespace {

// Column b of every matrix row belongs to kLetters[b], so b == 0 is A.
const char kLetters[] = "ACGT";

// The seed is derived, not consumed, so Fasta and the constructor each call this and get the same
// one word per width.
std::vector<std::string> Consensus(const CaseInput& input) {
    std::mt19937 gen(input.seed * 7919u + 17u);
    std::vector<std::string> words;
    for (int w : input.widths) {
        std::string word;
        for (int i = 0; i < w; ++i) word += kLetters[gen() % 4];
        words.push_back(word);
    }
    return words;
}

std::string ReverseComplement(const std::string& word) {
    std::string out(word.rbegin(), word.rend());
    for (char& c : out) c = base::kComplement[static_cast<unsigned char>(c)];
    return out;
}

// Random letters (N at the given share, now and then an ambiguity letter),
// a consensus planted every 40 to 120 letters on either strand.
std::string Fasta(const CaseInput& input) {
    // One generator draws letters, planting positions, word choice and strand, so the order of
    // gen() calls fixes the sequence. With nShare 0.08, u in [0.08, 0.09) gives R.
    std::mt19937 gen(input.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::vector<std::string> words = Consensus(input);
    std::string fasta;
    for (std::size_t s = 0; s < input.lengths.size(); ++s) {
        const int n = input.lengths[s];
        std::string seq;
        for (int i = 0; i < n; ++i) {
            const double u = unit(gen);
            seq += u < input.nShare ? 'N' : u < input.nShare + 0.01 ? 'R' : kLetters[gen() % 4];
        }
        if (!words.empty()) {
            // Starts fall in 0 to 39. Planting stops at the first word that would run past the
            // end, even if a shorter word would still fit.
            for (int p = static_cast<int>(gen() % 40); p < n;
                 p += 40 + static_cast<int>(gen() % 80)) {
                const std::string& word = words[gen() % words.size()];
                if (p + static_cast<int>(word.size()) > n) break;
                seq.replace(p, word.size(), gen() % 2 ? word : ReverseComplement(word));
            }
        }
        // Headers are s0, s1 and so on; a length of 0 leaves an empty sequence line.
        fasta += ">s" + std::to_string(s) + "\n" + seq + "\n";
    }
    return fasta;
}

}  // namespace

Harness::Harness(const CaseInput& s) : input(s), fixture(Fasta(s)) {
    CGibbsDP& sampler = *fixture;
    const int K = this->K();
    fixture.settings.motifCount = K;
    fixture.settings.bothStrands = input.bothStrands ? 1 : 0;
    fixture.settings.moduleLength = input.moduleLength;
    // One line per position per sequence: 1-based sequence number, x, four values in [0.05, 0.6)
    // and the 1-based position. The file is written before Setup.
    if (input.background == Background::kFile) {
        std::mt19937 gen(input.seed + 5);
        std::uniform_real_distribution<double> unit(0.05, 0.6);
        std::string text;
        for (std::size_t q = 0; q < input.lengths.size(); ++q) {
            for (int p = 0; p < input.lengths[q]; ++p) {
                text += std::to_string(q + 1) + "\tx";
                for (int c = 0; c < 4; ++c) text += "\t" + std::to_string(unit(gen));
                text += "\t" + std::to_string(p + 1) + "\n";
            }
        }
        fixture.settings.background = {BackgroundKind::kFile, 0,
                                       fixture.scratch.Write("background.txt", text)};
    }
    fixture.Setup(input.seed);
    for (int k = 0; k < K; ++k) sampler.state.widths[k] = input.widths[k];
    if (input.background == Background::kLocal) BuildLocalBackground(25, &fixture.inputs);
    if (input.background == Background::kPerSequence) BuildSequenceBackground(&fixture.inputs);
    if (input.masked) {
        std::mt19937 gen(input.seed + 3);
        std::vector<std::vector<std::uint8_t>> masks;
        for (int n : input.lengths) {
            std::vector<std::uint8_t> mask(n, 0);
            // About one position in 37 is masked.
            for (int p = 0; p < n; ++p) mask[p] = gen() % 37 == 0;
            masks.push_back(mask);
        }
        MaskSiteWindows(masks, &fixture.inputs);
    }

    // matrices that favour the planted words, with zeros on request
    std::mt19937 gen(input.seed + 11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::vector<std::string> words = Consensus(input);
    theta.assign(K, std::vector<double>());
    thetaRows.assign(K, nullptr);
    for (int k = 0; k < K; ++k) {
        for (int i = 0; i < input.widths[k]; ++i) {
            double column[4];
            double sum = 0.0;
            for (int b = 0; b < 4; ++b) {
                // The consensus letter gets 2 to 6, the others 0 to 1. Zeros strike only
                // non-consensus entries, each with chance one half, so the sum stays positive
                // before normalising.
                column[b] = kLetters[b] == words[k][i] ? 2.0 + 4.0 * unit(gen) : unit(gen);
                if (input.zeros && kLetters[b] != words[k][i] && gen() % 2) column[b] = 0.0;
                sum += column[b];
            }
            for (int b = 0; b < 4; ++b) theta[k].push_back(column[b] / sum);
        }
        thetaRows[k] = theta[k].data();
    }
    // Each motif weight lies in [0.01, 0.05) and the background takes the rest; with K = 3 the
    // motifs use under 0.15.
    mixWeights.assign(K + 1, 0.0);
    double used = 0.0;
    for (int k = 0; k < K; ++k) {
        mixWeights[k] = 0.01 + 0.04 * unit(gen);
        used += mixWeights[k];
    }
    mixWeights[K] = 1.0 - used;
    x = 0.002 + 0.02 * unit(gen);

    // the faithful tables
    const int S = static_cast<int>(input.lengths.size());
    tables.assign(S, std::vector<double>());
    std::vector<double*> rows(S);
    std::vector<int> lengths = input.lengths;
    for (int q = 0; q < S; ++q) {
        // Each row holds 2K + 1 logs, with the background in slot 2K; K = 3 and n = 10 give 70
        // entries plus one.
        tables[q].assign(static_cast<std::size_t>(input.lengths[q]) * (2 * K + 1) + 1, 0.0);
        rows[q] = tables[q].data();
    }
    sampler.CalLogBgPrPos(rows.data(), lengths.data());
    sampler.CalLogPrPos(rows.data(), lengths.data(), thetaRows.data());

    // the kernel's inputs: the same background, as probabilities
    arrays_.assign(S, kernel::SequenceArrays());
    slotPrefix_.assign(S, std::vector<long double>());
    for (int q = 0; q < S; ++q) {
        const int n = input.lengths[q];
        std::vector<double> logs(n), prob(n);
        slotPrefix_[q].assign(n + 1, 0.0L);
        for (int j = 0; j < n; ++j) {
            // Long double running sums, so slotPrefix_[q][j + 1] covers rows 0 to j.
            logs[j] = tables[q][static_cast<std::size_t>(j) * (2 * K + 1) + 2 * K];
            slotPrefix_[q][j + 1] = slotPrefix_[q][j] + logs[j];
        }
        kernel::RowProbabilitiesFromLogs(logs.data(), n, prob.data());
        const SequenceCodes& codes = sampler.inputs.seqCodes[q];
        arrays_[q].Build(codes.code.data(), codes.rcCode.data(), codes.lastN.data(), prob.data(),
                         n);
    }
    // Parameters points into input, thetaRows and mixWeights, so it is valid only while this
    // Harness lives and those vectors keep their size.
    model.Set(Parameters());
}

// From 2 to 4 gives prefix[5] - prefix[2], the rows 2, 3 and 4.
double Harness::SlotSum(int s, int from, int to) const {
    if (to < from) return 0.0;
    return static_cast<double>(slotPrefix_[s][to + 1] - slotPrefix_[s][from]);
}

kernel::Sequence Harness::Sequence(int s) const {
    return arrays_[s].View();
}

kernel::Parameters Harness::Parameters() const {
    kernel::Parameters p;
    p.motifCount = static_cast<int>(input.widths.size());
    p.widths = input.widths.data();
    p.theta = thetaRows.data();
    p.mixWeights = mixWeights.data();
    p.moduleStartProb = x;
    p.moduleLength = input.moduleLength;
    p.bothStrands = input.bothStrands;
    return p;
}

std::vector<NamedCase> EquivalenceCases() {
    auto input = [](std::vector<int> lengths, std::vector<int> widths, int L) {
        CaseInput s;
        s.lengths = std::move(lengths);
        s.widths = std::move(widths);
        s.moduleLength = L;
        return s;
    };
    std::vector<NamedCase> cases;
    cases.push_back({"K = 3, both strands", input({0, 1, 5, 13, 60, 200, 347}, {10, 12, 14}, 200)});
    CaseInput oneStrand = input({7, 90, 301}, {8}, 50);
    oneStrand.bothStrands = false;
    cases.push_back({"K = 1, one strand (-r 0)", oneStrand});
    CaseInput withN = input({0, 33, 250, 400}, {6, 9, 11}, 100);
    withN.nShare = 0.08;
    cases.push_back({"N letters", withN});
    CaseInput masked = input({120, 380}, {10, 14, 12}, 150);
    masked.masked = true;
    cases.push_back({"masked windows", masked});
    CaseInput zeros = input({230, 410}, {5, 7, 13}, 200);
    zeros.zeros = true;
    cases.push_back({"matrix with zeros", zeros});
    CaseInput local = input({150, 320}, {10, 11, 12}, 200);
    local.background = Background::kLocal;
    cases.push_back({"local background", local});
    CaseInput own = input({150, 320}, {10, 11, 12}, 120);
    own.background = Background::kPerSequence;
    own.nShare = 0.03;
    cases.push_back({"per-sequence background", own});
    CaseInput file = input({90, 260}, {8, 10, 12}, 120);
    file.background = Background::kFile;
    file.bothStrands = false;
    cases.push_back({"background file, one strand", file});
    cases.push_back({"widths 1, 2 and 49", input({100, 300}, {1, 2, 49}, 120)});
    cases.push_back({"short modules", input({40, 97}, {3, 4, 5}, 5)});
    // Seeds follow list position, so reordering or inserting cases changes every later case's
    // data.
    for (std::size_t c = 0; c < cases.size(); ++c)
        cases[c].input.seed = static_cast<unsigned>(c + 1);
    return cases;
}

std::string Figures(const std::vector<double>& values) {
    std::string text;
    char buffer[32];
    for (const double v : values) {
        // Two-digit exponent form, space-separated, with no leading space.
        std::snprintf(buffer, sizeof buffer, "%s%.2e", text.empty() ? "" : " ", v);
        text += buffer;
    }
    return text;
}

void MaxDiff::Log(double actual, double expected) {
    // Expected -200 and actual -200.02 give 1e-4; for an expected value below 1 in size the
    // difference counts as absolute.
    worst = std::max(worst, std::fabs(actual - expected) / std::max(1.0, std::fabs(expected)));
}

void MaxDiff::Prob(double actual, double expected) {
    // With an expected value of exactly 0, any nonzero actual scores the full 1.0.
    if (expected == 0.0) {
        worst = std::max(worst, actual == 0.0 ? 0.0 : 1.0);
        return;
    }
    worst = std::max(worst, std::fabs(actual - expected) / std::fabs(expected));
}

}  // namespace kerneltest
