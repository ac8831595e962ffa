// The kernel's SSE2 and AVX2 paths give the scalar path's bits: rows (over
// whole sequences and over odd ranges of them), module recursion values and
// odds, log-likelihoods, site recursion values and candidate probabilities,
// on random sequences with N letters, widths 1 to 49, K = 1 to 5, both
// strands and one.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/Helpers.h"
#include "kernel/ModuleRecursion.h"
#include "kernel/ProbabilityRows.h"
#include "kernel/SequenceArrays.h"
#include "kernel/SiteRecursion.h"
#include "kernel/VectorPath.h"

namespace {

// Everything the kernel computes for one input, as raw bytes.
std::vector<unsigned char> Outputs(const kernel::Model& model, const kernel::Sequence& seq,
                                   const std::vector<std::pair<int, int>>& ranges) {
    // The paths are compared byte for byte, so any bit difference counts, even +0 against -0.
    std::vector<unsigned char> bytes;
    auto append = [&bytes](const void* p, std::size_t size) {
        const auto* c = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), c, c + size);
    };
    const int n = seq.length;
    const int K = model.motifCount;
    kernel::Work work;
    // Each range [j0, j1) is filled on its own into 2K*(j1-j0) doubles. An empty range adds no
    // bytes.
    for (const auto& [j0, j1] : ranges) {
        std::vector<double> rows(static_cast<std::size_t>(2 * K) * (j1 - j0));
        kernel::FillRows(model, seq, j0, j1, rows.data());
        append(rows.data(), rows.size() * sizeof(double));
    }
    std::vector<double> g(n), f(n), odds(n);
    std::vector<int> gExp(n), fExp(n);
    // All five output arrays are passed, so every value of the module recursion is recorded.
    const double logLik = kernel::ModuleForward(
        model, seq, work, {g.data(), gExp.data(), f.data(), fExp.data(), odds.data()});
    append(&logLik, sizeof logLik);
    for (const auto* v : {&g, &f, &odds}) append(v->data(), v->size() * sizeof(double));
    for (const auto* v : {&gExp, &fExp}) append(v->data(), v->size() * sizeof(int));
    const int a = std::min(model.moduleLength, n);
    const int candidates = K * (model.bothStrands ? 2 : 1);
    // The window start steps by n/3+1, which exceeds n/3, so at most three windows are taken. For
    // example, n = 1500 and a = 100 give b = 0, 501 and 1002, and then 1503 stops the loop.
    for (int b = 0; b + a <= n; b += n / 3 + 1) {
        std::vector<double> h(a), cumulative(static_cast<std::size_t>(a) * candidates);
        std::vector<int> hExp(a);
        kernel::SiteWindow(model, seq, b, a, work, h.data(), hExp.data(), cumulative.data());
        append(h.data(), h.size() * sizeof(double));
        append(hExp.data(), hExp.size() * sizeof(int));
        append(cumulative.data(), cumulative.size() * sizeof(double));
    }
    return bytes;
}

}  // namespace

TEST(VectorPath, GivesTheScalarBits) {
    // The active path is saved and restored at the end. EXPECT failures do not leave the test, so
    // the restore always runs.
    const kernel::Path before = kernel::ActivePath();
    std::mt19937 gen(2024);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Lengths run from 1 to 1500 letters.
        const int n = 1 + static_cast<int>(gen() % 1500);
        std::string letters(n, 'A');
        // Sixteen of the 18 choices are A, C, G or T. The rest add N and one other letter.
        for (char& c : letters) c = "ACGTACGTACGTACGTNR"[gen() % 18];
        std::vector<std::uint8_t> code(n), rcCode(n);
        std::vector<int> lastN(n);
        // lastN[j] is the index of the latest N at or before j, or -1 if there is none yet.
        for (int j = 0, last = -1; j < n; ++j) {
            const auto c = static_cast<unsigned char>(letters[j]);
            code[j] = base::kCode[c];
            rcCode[j] = base::kCode[static_cast<unsigned char>(base::kComplement[c])];
            if (IsN(letters[j])) last = j;
            lastN[j] = last;
        }
        std::vector<double> prob(n);
        // Background probabilities run from 0.1 to 0.3997 in steps of 0.0003.
        for (double& p : prob) p = 0.1 + 0.3 * (gen() % 1000) / 1000.0;
        kernel::SequenceArrays arrays;
        arrays.Build(code.data(), rcCode.data(), lastN.data(), prob.data(), n);
        const kernel::Sequence seq = arrays.View();

        const int K = 1 + static_cast<int>(gen() % 5);
        std::vector<int> widths(K);
        std::vector<std::vector<double>> theta(K);
        std::vector<const double*> thetaRows(K);
        for (int k = 0; k < K; ++k) {
            // Every fourth trial draws widths 1 to 49. The others draw widths 5 to 16.
            widths[k] = trial % 4 == 0 ? 1 + static_cast<int>(gen() % 49)
                                       : 5 + static_cast<int>(gen() % 12);
            // Each width column takes four entries from 0 to 1 in steps of 1/999, so 0 and 1 both
            // occur.
            for (int e = 0; e < 4 * widths[k]; ++e) theta[k].push_back((gen() % 1000) / 999.0);
            thetaRows[k] = theta[k].data();
        }
        // Each motif weighs 0.05 and the background takes the rest. For example, K = 5 leaves
        // 0.75.
        std::vector<double> mix(K + 1, 0.05);
        mix[K] = 1.0 - 0.05 * K;
        const kernel::Parameters p{K,
                                   widths.data(),
                                   thetaRows.data(),
                                   mix.data(),
                                   0.01,
                                   20 + static_cast<int>(gen() % 300),
                                   trial % 3 != 0};
        kernel::Model model;
        model.Set(p);
        // j0 lies in [0, n). The third range starts at j0/2 and runs 0 to n-j0/2 letters, so it
        // ends at most at n and may be empty.
        const int j0 = static_cast<int>(gen() % n);
        const std::vector<std::pair<int, int>> ranges = {
            {0, n}, {j0, n}, {j0 / 2, j0 / 2 + static_cast<int>(gen() % (n - j0 / 2 + 1))}};

        // The scalar outputs are computed first as the reference for each vector path.
        kernel::UsePath(kernel::Path::kScalar);
        const std::vector<unsigned char> scalar = Outputs(model, seq, ranges);
        for (const kernel::Path path : {kernel::Path::kSse2, kernel::Path::kAvx2}) {
            // The cast comparison relies on the enum order scalar < SSE2 < AVX2. Paths above the
            // one the machine supports are skipped.
            if (static_cast<int>(path) > static_cast<int>(kernel::SupportedPath())) continue;
            kernel::UsePath(path);
            EXPECT_TRUE(Outputs(model, seq, ranges) == scalar) << kernel::PathName(path);
        }
    }
    kernel::UsePath(before);
}

// A range of rows equals the same rows of a whole-sequence fill, so the
// recursions may take rows a chunk at a time.
TEST(VectorPath, RowsOfARangeAreThoseOfTheWholeSequence) {
    // A fixed seed and length exercise single-row, middle and tail ranges against one whole fill.
    std::mt19937 gen(7);
    const int n = 700;
    std::string letters(n, 'A');
    // A letter is N when the first draw is a multiple of 5, about one in five. Otherwise a second
    // draw picks A, C, G or T.
    for (char& c : letters) c = "ACGTN"[gen() % 5 == 0 ? 4 : gen() % 4];
    std::vector<std::uint8_t> code(n), rcCode(n);
    std::vector<int> lastN(n);
    for (int j = 0, last = -1; j < n; ++j) {
        const auto c = static_cast<unsigned char>(letters[j]);
        code[j] = base::kCode[c];
        rcCode[j] = base::kCode[static_cast<unsigned char>(base::kComplement[c])];
        if (IsN(letters[j])) last = j;
        lastN[j] = last;
    }
    std::vector<double> prob(n, 0.25);
    kernel::SequenceArrays arrays;
    arrays.Build(code.data(), rcCode.data(), lastN.data(), prob.data(), n);
    const kernel::Sequence seq = arrays.View();
    const std::vector<int> widths = {4, 17};
    std::vector<double> t0(4 * 4, 0.3), t1(4 * 17, 0.2);
    const double* theta[] = {t0.data(), t1.data()};
    const double mix[] = {0.1, 0.1, 0.8};
    kernel::Model model;
    // With two motifs the rows have 4 planes of n values each.
    model.Set({2, widths.data(), theta, mix, 0.01, 100, true});
    std::vector<double> whole(4 * n);
    kernel::FillRows(model, seq, 0, n, whole.data());
    // The ranges are the first row alone, a middle stretch, and a tail ending at the sequence's
    // end.
    for (const auto& [j0, j1] : std::vector<std::pair<int, int>>{{0, 1}, {3, 40}, {333, 700}}) {
        std::vector<double> part(4 * (j1 - j0));
        kernel::FillRows(model, seq, j0, j1, part.data());
        for (int plane = 0; plane < 4; ++plane) {
            for (int j = j0; j < j1; ++j)
                EXPECT_EQ(part[plane * (j1 - j0) + j - j0], whole[plane * n + j]) << j;
        }
    }
}
