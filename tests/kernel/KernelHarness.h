// A real sampler (the faithful kernel) and the probability-space kernel set
// up on the same sequences and the same parameters, for the tests that hold
// one against the other.
#pragma once

#include <string>
#include <vector>

#include "kernel/KernelInputs.h"
#include "kernel/Model.h"
#include "kernel/SequenceArrays.h"
#include "support/TestSupport.h"

namespace kerneltest {

enum class Background { kFirstOrder, kLocal, kPerSequence, kFile };

struct CaseInput {
    std::vector<int> lengths;  // one sequence per entry
    std::vector<int> widths;   // K = widths.size()
    bool bothStrands = true;
    int moduleLength = 200;
    double nShare = 0.0;  // share of N among the random letters
    bool masked = false;  // some letters masked for the motif windows
    bool zeros = false;   // matrix entries of exactly 0
    Background background = Background::kFirstOrder;
    unsigned seed = 1;
};

// Sequences drawn from input.seed, with each motif's consensus planted on
// either strand; matrices that favour the consensus; parameters of the
// size a run sees. The faithful likelihood tables are filled; the kernel's
// inputs take their background from the faithful background slots.
class Harness {
  public:
    explicit Harness(const CaseInput& input);

    CGibbsDP& g() { return *fixture; }
    int K() const { return static_cast<int>(input.widths.size()); }
    int Length(int s) const { return input.lengths[s]; }
    // The faithful table of sequence s: rows of 2K + 1 logs.
    double* Table(int s) { return tables[s].data(); }
    // Sum of the background slots of rows from .. to of sequence s (0 when empty).
    double SlotSum(int s, int from, int to) const;
    kernel::Sequence Sequence(int s) const;
    kernel::Parameters Parameters() const;

    CaseInput input;
    testsupport::SamplerFixture fixture;
    std::vector<std::vector<double>> tables;
    std::vector<std::vector<double>> theta;
    std::vector<double*> thetaRows;
    std::vector<double> mixWeights;
    double x = 0.01;
    kernel::Model model;

  private:
    std::vector<kernel::SequenceArrays> arrays_;
    std::vector<std::vector<long double>> slotPrefix_;  // running sums of the background slots
};

// The cases every quantity is compared on: lengths 0 to a few hundred, N
// letters, masked windows, both strands and one, K = 1 and 3, every
// background, a matrix with zeros, widths 1 to 49, short modules.
struct NamedCase {
    const char* name;
    CaseInput input;
};
std::vector<NamedCase> EquivalenceCases();

// Figures for the test report: "1.23e-14 4.56e-13 ...".
std::string Figures(const std::vector<double>& values);

// Largest difference seen, relative to max(1, |expected|) for logs and to
// |expected| for probabilities.
struct MaxDiff {
    double worst = 0.0;
    void Log(double actual, double expected);
    void Prob(double actual, double expected);
};

}  // namespace kerneltest
