// The probability-space kernel against the faithful log-space kernel on the
// same synthetic input and parameters, one thread (Google Benchmark).
//
//   build-bench/bench_kernel [--path=scalar|sse2|avx2] [--benchmark_repetitions=5]
//                            [--benchmark_filter=...]
//
// Inputs: 100 kb (100 sequences of 1 kb) and 2 Mb (1000 of 2 kb), random
// letters with planted 12-letter words, K = 3, widths 10..14, both strands,
// module length 200, built from a fixed seed; parameters from the sampler's
// own first state (one module and one site per motif in each sequence).
//
// Per input, three passes, each by both kernels:
//   modules  likelihood rows, in-module prefix values, forward values and
//            the odds of every candidate module end, over every position;
//   sites    rows, forward values and cumulative candidate probabilities of
//            module windows of 200 letters, one window per 1000 letters;
//   loglik   the sequences' log-likelihood (rows and recursions, no odds),
//            as the model-odds estimate takes it for each draw.
// After the table of Google Benchmark, a summary prints ns per position for
// each kernel and the ratio (processor time, which moves less than wall time
// on a shared machine; the median with repetitions); the modules and sites passes together give the
// per-position figure of one iteration's deterministic work.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/RunDriver.h"
#include "core/Helpers.h"
#include "kernel/ModuleRecursion.h"
#include "kernel/RowBackground.h"
#include "kernel/SequenceArrays.h"
#include "kernel/SiteRecursion.h"
#include "kernel/VectorPath.h"
#include "sampler/ReferenceSteps.h"
#include "sampler/SequenceSweep.h"

namespace {

constexpr int kWindow = 200;        // module length
constexpr int kWindowEvery = 1000;  // one module window per this many letters

struct Size {
    const char* name;
    int sequences;
    int length;
};
const Size kSizes[] = {{"100kb", 100, 1000}, {"2Mb", 1000, 2000}};

// Standard output of the sampler's set-up goes to /dev/null.
template <typename Fn>
void Silently(Fn fn) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    fn();
    std::fflush(stdout);
    dup2(saved, 1);
    close(devnull);
    close(saved);
}

// One input, set up for both kernels.
struct Input {
    ModelSettings settings;
    SamplingRun run{settings, RunSetup()};
    CGibbsDP& g = run.sampler;
    RunWork& work = run.work;
    long long positions = 0;
    long long windowPositions = 0;
    std::vector<std::pair<int, int>> windows;  // (sequence, first letter)
    // faithful
    std::vector<double> logTheta;
    std::vector<int> offset;
    std::vector<std::vector<double>> bgLog;  // per sequence, the background slot of each row
    std::vector<double> table, G, W, F, odds, H, cumulative, logPi;
    // kernel
    kernel::Model model;
    std::vector<kernel::SequenceArrays> arrays;
    kernel::Work kernelWork;
    std::vector<double> g_, kOdds, h_, kCumulative;
    std::vector<int> gExp, hExp;
    std::string dir;

    kernel::Sequence Sequence(int s) const { return arrays[s].View(); }
};

std::string Fasta(const Size& size) {
    std::mt19937 gen(777);
    const std::string planted[] = {"TTGACAGCTAGC", "GGGCGGGGCAAT", "CACGTGACCTTA"};
    std::string fasta;
    for (int s = 0; s < size.sequences; ++s) {
        std::string seq(size.length, 'A');
        for (char& c : seq) c = "ACGT"[gen() % 4];
        for (int p = static_cast<int>(gen() % 200); p + 12 < size.length;
             p += 150 + static_cast<int>(gen() % 200)) {
            seq.replace(p, 12, planted[gen() % 3]);
        }
        fasta += ">seq" + std::to_string(s) + "\n" + seq + "\n";
    }
    return fasta;
}

std::unique_ptr<Input> MakeInput(const Size& size) {
    auto in = std::make_unique<Input>();
    char pattern[] = "/tmp/tessalune-bench-kernel-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    in->dir = pattern;
    const std::string fasta = in->dir + "/input.fa";
    std::FILE* file = std::fopen(fasta.c_str(), "w");
    const std::string text = Fasta(size);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    CGibbsDP& g = in->g;
    in->run.setup.source.seqFile = fasta.c_str();
    in->run.setup.outFile = (in->dir + "/out.txt").c_str();
    in->run.setup.cmdLine = "bench ";
    in->run.setup.seed = 7;
    in->settings.motifCount = 3;
    in->settings.moduleLength = kWindow;
    in->settings.maxIter = 1;
    in->settings.burnIn = 0;
    Silently([&] { in->run.SetUpRun(); });
    const std::string remove = "rm -rf '" + in->dir + "'";  // read once; nothing is written
    if (std::system(remove.c_str()) != 0) std::perror("rm");
    RunWork& work = in->work;
    g.UpdateParameters(&work.moduleStartProb, work.mixWeights.data(), work.motifProb.data());

    const int S = g.inputs.seqCount;
    const int K = g.settings.motifCount;
    const std::vector<int>& seqLengths = g.inputs.seqLengths;
    int longest = 0;
    for (int s = 0; s < S; ++s) {
        const int n = seqLengths[s];
        longest = std::max(longest, n);
        in->positions += n;
        for (int b = kWindowEvery / 2 - kWindow; b + kWindow <= n; b += kWindowEvery) {
            in->windows.emplace_back(s, b);
            in->windowPositions += kWindow;
        }
    }
    // faithful: log matrices and background slots
    g.LogMatrices(work.motifProb.data(), &in->logTheta, &in->offset);
    in->bgLog.assign(S, std::vector<double>());
    std::vector<double*> bgRows(S);
    for (int s = 0; s < S; ++s) {
        in->bgLog[s].assign(seqLengths[s], 0.0);
        bgRows[s] = in->bgLog[s].data();
    }
    g.CalLogBgPrRows(bgRows.data(), seqLengths.data(), 1, 0);
    in->table.resize(static_cast<std::size_t>(longest) * (2 * K + 1));
    for (auto* v : {&in->G, &in->W, &in->F, &in->odds, &in->H}) v->resize(longest);
    in->cumulative.resize(static_cast<std::size_t>(kWindow) * 2 * K);
    in->logPi.resize(K + 1);
    g.LogMixWeights(work.mixWeights.data(), in->logPi.data());
    // kernel: the same background as probabilities, the same parameters
    in->arrays.assign(S, kernel::SequenceArrays());
    for (int s = 0; s < S; ++s) {
        const int n = seqLengths[s];
        std::vector<double> prob(n);
        kernel::FirstOrderRowProbabilities(g.inputs.seqs[s].CStr(), n, g.inputs.bgProb,
                                           prob.data());
        const SequenceCodes& c = g.inputs.seqCodes[s];
        in->arrays[s].Build(c.code.data(), c.rcCode.data(), c.lastN.data(), prob.data(), n);
    }
    std::vector<const double*> theta(K);
    for (int k = 0; k < K; ++k) theta[k] = work.motifProb.data()[k];
    in->model.Set({K, g.state.widths.data(), theta.data(), work.mixWeights.data(),
                   work.moduleStartProb, g.state.moduleLength, true});
    for (auto* v : {&in->g_, &in->kOdds, &in->h_}) v->resize(longest);
    for (auto* v : {&in->gExp, &in->hExp}) v->resize(longest);
    in->kCumulative.resize(static_cast<std::size_t>(kWindow) * 2 * K);
    return in;
}

Input& Get(int size) {
    static std::map<int, std::unique_ptr<Input>> inputs;
    auto& slot = inputs[size];
    if (!slot) slot = MakeInput(kSizes[size]);
    return *slot;
}

// The faithful rows of letters j0 .. j1-1 of sequence s into in.table (row
// j at j - j0): motif slots and background slot.
void FaithfulRows(Input& in, int s, int j0, int j1) {
    const int K = in.g.settings.motifCount;
    in.g.FillMotifRows(s, j0, j1, in.logTheta.data(), in.offset.data(), in.table.data());
    for (int j = j0; j < j1; ++j)
        in.table[static_cast<std::size_t>(j - j0) * (2 * K + 1) + 2 * K] = in.bgLog[s][j];
}

double FaithfulModules(Input& in, bool odds) {
    CGibbsDP& g = in.g;
    ReferenceSteps steps(g);
    const double x = in.work.moduleStartProb;
    double total = 0.0;
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        const int n = g.inputs.seqLengths[s];
        FaithfulRows(in, s, 0, n);
        total += steps.ModuleForward(in.table.data(), n, x, in.work.mixWeights.data(), in.G.data(),
                                     in.W.data(), in.F.data(), nullptr);
        if (odds) g.ModuleOdds(n, std::log(x), in.G.data(), in.F.data(), in.odds.data());
    }
    return total;
}

double KernelModules(Input& in, bool odds) {
    double total = 0.0;
    // the draw of modules reads the prefix values and the odds; the
    // log-likelihood needs no array
    kernel::ModuleArrays out;
    if (odds) out = {in.g_.data(), in.gExp.data(), nullptr, nullptr, in.kOdds.data()};
    for (int s = 0; s < in.g.inputs.seqCount; ++s) {
        total += kernel::ModuleForward(in.model, in.Sequence(s), in.kernelWork, out);
    }
    return total;
}

// The site pass of the sampler's sweep for one window: rows, forward values
// H, and the candidates' cumulative probabilities at every position.
double FaithfulSites(Input& in) {
    CGibbsDP& g = in.g;
    const int K = g.settings.motifCount;
    const int stride = 2 * K + 1;
    const int wMin = g.state.widths[Minimum(g.state.widths.data(), K)];
    const double* logPi = in.logPi.data();
    const double logHalf = std::log(0.5);
    double* H = in.H.data();
    double total = 0.0;
    for (const auto& [s, b] : in.windows) {
        FaithfulRows(in, s, b, b + kWindow);
        for (int t = 0; t < kWindow; ++t) {
            const double* row = in.table.data() + static_cast<std::size_t>(t) * stride;
            if (t == 0) {
                H[0] = row[2 * K];
            } else {
                double v = H[t - 1] + row[2 * K];
                if (t + 1 >= wMin) v = v + logPi[K];
                for (int k = 0; k < K; ++k) {
                    const int w = g.state.widths[k];
                    if (t + 1 < w) continue;
                    double site = LogSum(row[2 * k], row[2 * k + 1]) + logPi[k] + logHalf;
                    if (t + 1 > w) site += H[t - w];
                    v = LogSum(v, site);
                }
                H[t] = v;
            }
            if (t >= wMin - 1) g.SiteCandidates(row, H, t, logPi, in.cumulative.data());
        }
        total += in.cumulative[0];
    }
    return total;
}

double KernelSites(Input& in) {
    double total = 0.0;
    for (const auto& [s, b] : in.windows) {
        kernel::SiteWindow(in.model, in.Sequence(s), b, kWindow, in.kernelWork, in.h_.data(),
                           in.hExp.data(), in.kCumulative.data());
        total += in.kCumulative[0];
    }
    return total;
}

enum Pass { kModules, kSites, kLogLik };
enum Kernel { kFaithful, kFast };

void Run(benchmark::State& state, Pass pass, Kernel which) {
    Input& in = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double v = 0.0;
        if (pass == kModules)
            v = which == kFaithful ? FaithfulModules(in, true) : KernelModules(in, true);
        if (pass == kLogLik)
            v = which == kFaithful ? FaithfulModules(in, false) : KernelModules(in, false);
        if (pass == kSites) v = which == kFaithful ? FaithfulSites(in) : KernelSites(in);
        benchmark::DoNotOptimize(v);
    }
    const long long positions = pass == kSites ? in.windowPositions : in.positions;
    state.SetItemsProcessed(state.iterations() * positions);
    state.counters["positions"] = static_cast<double>(positions);
}

void Register() {
    const char* passes[] = {"modules", "sites", "loglik"};
    const char* kernels[] = {"faithful", "kernel"};
    for (int size = 0; size < 2; ++size) {
        for (int p = 0; p < 3; ++p) {
            for (int k = 0; k < 2; ++k) {
                const std::string name =
                    std::string(passes[p]) + "/" + kernels[k] + "/" + kSizes[size].name;
                benchmark::RegisterBenchmark(name.c_str(),
                                             [p, k](benchmark::State& state) {
                                                 Run(state, static_cast<Pass>(p),
                                                     static_cast<Kernel>(k));
                                             })
                    ->Arg(size)
                    ->Unit(benchmark::kMillisecond)
                    ->MeasureProcessCPUTime();
            }
        }
    }
}

// Google Benchmark's table, then ns per position side by side with the ratio.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // with --benchmark_repetitions the median, else the one run
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            if (run.iterations == 0) continue;
            const std::string name = run.run_name.function_name;
            if (!median && medians_.count(name)) continue;
            const auto found = run.counters.find("positions");
            if (found == run.counters.end()) continue;
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            nsPerPosition_[name] = seconds / found->second.value * 1e9;
            seconds_[name] = seconds;
            if (median) medians_.insert(name);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nns per position, one thread, processor time (kernel path: %s)\n",
                    kernel::PathName(kernel::ActivePath()));
        std::printf("%-8s %-8s %10s %10s %8s\n", "input", "pass", "faithful", "kernel", "ratio");
        for (const Size& size : kSizes) {
            for (const char* pass : {"modules", "sites", "loglik"}) {
                const std::string a = std::string(pass) + "/faithful/" + size.name;
                const std::string b = std::string(pass) + "/kernel/" + size.name;
                if (!nsPerPosition_.count(a) || !nsPerPosition_.count(b)) continue;
                std::printf("%-8s %-8s %10.1f %10.1f %7.1fx\n", size.name, pass, nsPerPosition_[a],
                            nsPerPosition_[b], nsPerPosition_[a] / nsPerPosition_[b]);
            }
            // one iteration's deterministic work: every position, and the module windows
            const std::string keys[4] = {std::string("modules/faithful/") + size.name,
                                         std::string("sites/faithful/") + size.name,
                                         std::string("modules/kernel/") + size.name,
                                         std::string("sites/kernel/") + size.name};
            bool all = true;
            for (const auto& key : keys) all = all && seconds_.count(key);
            if (!all) continue;
            const double positions = static_cast<double>(size.sequences) * size.length;
            const double faithful = (seconds_[keys[0]] + seconds_[keys[1]]) / positions * 1e9;
            const double fast = (seconds_[keys[2]] + seconds_[keys[3]]) / positions * 1e9;
            std::printf("%-8s %-8s %10.1f %10.1f %7.1fx\n", size.name, "both", faithful, fast,
                        faithful / fast);
        }
    }

  private:
    std::map<std::string, double> nsPerPosition_;
    std::map<std::string, double> seconds_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // --path=scalar|sse2|avx2 chooses the kernel's path (default: the best the processor has)
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--path=scalar") {
            kernel::UsePath(kernel::Path::kScalar);
        } else if (arg == "--path=sse2") {
            kernel::UsePath(kernel::Path::kSse2);
        } else if (arg == "--path=avx2") {
            kernel::UsePath(kernel::Path::kAvx2);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    Register();
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
