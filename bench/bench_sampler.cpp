// Sampler speed on a synthetic input: about 100 kb in 1-kb sequences, K = 3,
// widths 10..14, both strands, built from a fixed seed.
//
//   build-bench/bench_sampler loop [iterations]   ns per position per iteration
//                                                  of the Gibbs loop
//   build-bench/bench_sampler tables               one likelihood-table fill,
//                                                  fast path vs plain definition
//   build-bench/bench_sampler full                 seconds and peak memory of a
//                                                  default run (2000 iterations),
//                                                  plain, with -B, with -d and
//                                                  with --fast
//   build-bench/bench_sampler threads              ns per position per iteration
//                                                  at 1 and 2 threads and the
//                                                  speed-up, on 100 x 1 kb and on
//                                                  generated 500 kb and 2 Mb
//                                                  inputs, for the faithful
//                                                  kernel and --fast side by side
//                                                  with their ratio; peak
//                                                  resident bytes per position of
//                                                  each
//   build-bench/bench_sampler long                 a default run (2000
//                                                  iterations) of the 2 Mb input
//                                                  at all threads
//
// `make bench` builds it and runs both. Figures depend on the machine; the
// numbers the runs compute do not.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/RunDriver.h"
#include "core/Helpers.h"
#include "sampler/SequenceSweep.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

constexpr int kSequences = 100;
constexpr int kLength = 1000;

// Random sequences with planted 12-letter words every 150 to 350 letters.
std::string SyntheticFasta(int sequences = kSequences, int length = kLength,
                           unsigned seed = 12345) {
    std::mt19937 gen(seed);
    const char letters[] = "ACGT";
    const std::string planted[] = {"TTGACAGCTAGC", "GGGCGGGGCAAT", "CACGTGACCTTA"};
    std::string fasta;
    for (int s = 0; s < sequences; ++s) {
        std::string seq(length, 'A');
        for (char& c : seq) c = letters[gen() % 4];
        for (int p = static_cast<int>(gen() % 200); p + 12 < length;
             p += 150 + static_cast<int>(gen() % 200)) {
            seq.replace(p, 12, planted[gen() % 3]);
        }
        fasta += ">seq" + std::to_string(s) + "\n";
        for (int i = 0; i < length; i += 80) fasta += seq.substr(i, 80) + "\n";
    }
    return fasta;
}

struct Input {
    std::string dir;
    std::string fasta;
    std::string out;
};

Input MakeInput(int sequences = kSequences, int length = kLength, unsigned seed = 12345) {
    char pattern[] = "/tmp/tessalune-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    Input input{pattern, std::string(pattern) + "/input.fa", std::string(pattern) + "/out.txt"};
    std::FILE* f = std::fopen(input.fasta.c_str(), "w");
    const std::string text = SyntheticFasta(sequences, length, seed);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return input;
}

// The settings of a default run of `iterations` iterations (K = 3, widths
// 10..14, both strands), with --fast when fast.
ModelSettings Settings(int iterations, bool fast = false) {
    ModelSettings settings;
    settings.maxIter = iterations;
    settings.burnIn = BurnIn(iterations);
    settings.fast = fast;
    return settings;
}

// The set-up of a run of the input on `threads` threads (0: all).
RunSetup Setup(const Input& input, int threads = 1) {
    RunSetup setup;
    setup.source.seqFile = input.fasta.c_str();
    setup.source.threads = threads > 0 ? threads : RunThreads(ExecutionSettings());
    setup.outFile = input.out.c_str();
    setup.cmdLine = "bench ";
    setup.seed = 7;
    return setup;
}

// Standard output of the runs goes to /dev/null while fn runs.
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

double ProcessSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Wall seconds and processor seconds (all threads) of a run.
struct Timing {
    double wall = 0.0;
    double processor = 0.0;
};

Timing TimeRunBoth(const Input& input, int iterations, int threads, bool fast) {
    const ModelSettings settings = Settings(iterations, fast);
    SamplingRun run(settings, Setup(input, threads));
    Timing timing;
    Silently([&] {
        const auto start = Clock::now();
        const double processor = ProcessSeconds();
        run.DataAugmentation();
        timing.wall = Seconds(start, Clock::now());
        timing.processor = ProcessSeconds() - processor;
    });
    return timing;
}

double TimeRun(const Input& input, int iterations, int threads = 1) {
    return TimeRunBoth(input, iterations, threads, false).wall;
}

// One table fill by the fast path and by cutting each window as a string.
void TableFill(const Input& input) {
    const ModelSettings settings = Settings(1);
    SamplingRun run(settings, Setup(input));
    Silently([&] { run.SetUpRun(); });
    CGibbsDP& g = run.sampler;
    RunWork& work = run.work;
    const std::vector<int>& lengths = run.inputs.seqLengths;
    g.UpdateParameters(&work.moduleStartProb, work.mixWeights.data(), work.motifProb.data());
    const int K = g.settings.motifCount;
    std::vector<std::vector<double>> store(g.inputs.seqCount);
    std::vector<double*> tables(g.inputs.seqCount);
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        store[s].assign(static_cast<std::size_t>(lengths[s]) * (2 * K + 1), 0.0);
        tables[s] = store[s].data();
    }
    const int reps = 20;
    auto start = Clock::now();
    for (int r = 0; r < reps; ++r)
        g.CalLogPrPos(tables.data(), lengths.data(), work.motifProb.data());
    const double fast = Seconds(start, Clock::now()) / reps;
    start = Clock::now();
    double checksum = 0.0;
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        for (int j = 0; j < lengths[s]; ++j) {
            for (int k = 0; k < K; ++k) {
                const int w = g.state.widths[k];
                if (j < w - 1) continue;
                const CString word = g.inputs.seqs[s].Mid(j - w + 1, w);
                checksum += g.CalLogMotifPr(word, work.motifProb[k]);
                checksum += g.CalLogMotifPr(Reverse(word), work.motifProb[k]);
            }
        }
    }
    const double plain = Seconds(start, Clock::now());
    const double positions = static_cast<double>(kSequences) * kLength;
    std::printf("table fill: fast %.1f ns per position, plain %.1f ns per position (%.1fx)%s\n",
                fast / positions * 1e9, plain / positions * 1e9, plain / fast,
                checksum == 0.0 ? " " : "");
}

void Loop(int iterations) {
    const Input input = MakeInput();
    const double positions = static_cast<double>(kSequences) * kLength;
    const double setup = TimeRun(input, 0);
    const double whole = TimeRun(input, iterations);
    std::printf("input: %d sequences x %d letters, K = 3, widths 10..14, both strands\n",
                kSequences, kLength);
    std::printf("run of %d iterations: %.3f s (set-up and reports alone %.3f s)\n", iterations,
                whole, setup);
    std::printf("Gibbs loop: %.1f ns per position per iteration\n",
                (whole - setup) / iterations / positions * 1e9);
    const std::string command = "rm -rf '" + input.dir + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
}

// A default run (2000 iterations) in a child process: wall seconds and the
// child's peak resident memory.
void Full() {
    const Input input = MakeInput();
    struct Mode {
        const char* name;
        int outputBF;
        int fixModuleLength;
        bool fast;
    };
    const Mode modes[] = {
        {"default", 0, 1, false}, {"-B", 1, 1, false}, {"-d", 0, 0, false}, {"--fast", 0, 1, true}};
    std::printf("default runs (2000 iterations, K = 3) on %d x %d letters:\n", kSequences, kLength);
    for (const Mode& mode : modes) {
        std::fflush(stdout);
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            ModelSettings settings = Settings(2000, mode.fast);
            settings.outputBF = mode.outputBF;
            settings.fixModuleLength = mode.fixModuleLength;
            SamplingRun run(settings, Setup(input));
            Silently([&] { run.DataAugmentation(); });
            std::_Exit(0);
        }
        int status = 0;
        struct rusage usage;
        wait4(pid, &status, 0, &usage);
        const double seconds = Seconds(start, Clock::now());
        std::printf("  %-8s %7.1f s   peak memory %6.1f MB%s\n", mode.name, seconds,
                    usage.ru_maxrss / 1024.0, status == 0 ? "" : "   (run failed)");
    }
    const std::string command = "rm -rf '" + input.dir + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
}

void RemoveInput(const Input& input) {
    const std::string command = "rm -rf '" + input.dir + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
}

struct Size {
    const char* name;
    int sequences;
    int length;
    int iterations;
};

const Size kSizes[] = {{"100 x 1 kb", 100, 1000, 100},
                       {"500 kb (250 x 2 kb)", 250, 2000, 20},
                       {"2 Mb (1000 x 2 kb)", 1000, 2000, 6}};

// One run of the input, nothing printed: the body of the process PeakBytes
// measures.
void PeakRun(const Input& input, int iterations, int threads, bool fast) {
    const ModelSettings settings = Settings(iterations, fast);
    SamplingRun run(settings, Setup(input, threads));
    Silently([&] { run.DataAugmentation(); });
}

// Peak resident size of a fresh process (this program started again, so the
// figure holds none of this process's heap) running `iterations` iterations.
double PeakBytes(const Input& input, int iterations, int threads, bool fast = false) {
    std::fflush(stdout);
    const std::string count = std::to_string(iterations);
    const std::string threadCount = std::to_string(threads);
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "bench_sampler", "peak", input.dir.c_str(), count.c_str(),
              threadCount.c_str(), fast ? "1" : "0", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss * 1024.0 : -1.0;
}

double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// The share of one thread's processor time in the Gibbs loop that lies
// outside the per-sequence phase (the part more threads cannot shorten).
// Processor time, unlike wall time, hardly moves with the machine's load.
double SerialShare(const Input& input, int iterations, bool fast) {
    const ModelSettings settings = Settings(iterations, fast);
    SamplingRun run(settings, Setup(input));
    double total = 0.0;
    Silently([&] {
        run.SetUpRun();
        run.sweep->MeasurePhases();
        const double start = ThreadSeconds();
        for (int t = 1; t <= iterations; ++t) run.RunIteration(t);
        total = ThreadSeconds() - start;
    });
    return 1.0 - run.sweep->PhaseSeconds() / total;
}

double Amdahl(double serial, int threads) {
    return 1.0 / (serial + (1.0 - serial) / threads);
}

// The Gibbs loop at 1 and 2 threads side by side (set-up and reports, timed
// separately, taken off), for the faithful kernel and --fast with their
// ratio; then the peak resident bytes per input position of each. At one
// thread the processor time is shown too: it hardly moves with the
// machine's load, unlike wall time.
void Threads() {
    std::printf(
        "Gibbs loop, K = 3, widths 10..14, both strands; ns per position per iteration "
        "(wall; processor time at 1 thread in brackets)\n");
    const char* kernels[] = {"faithful", "--fast"};
    for (const Size& size : kSizes) {
        const Input input = MakeInput(size.sequences, size.length, 777);
        const double positions = static_cast<double>(size.sequences) * size.length;
        const double scale = 1e9 / size.iterations / positions;
        double ns[2][2];
        double cpu[2];
        for (int fast = 0; fast < 2; ++fast) {
            for (int threads = 1; threads <= 2; ++threads) {
                const Timing setup = TimeRunBoth(input, 0, threads, fast);
                const Timing whole = TimeRunBoth(input, size.iterations, threads, fast);
                ns[fast][threads - 1] = (whole.wall - setup.wall) * scale;
                if (threads == 1) cpu[fast] = (whole.processor - setup.processor) * scale;
            }
        }
        std::printf("  %s, %d iterations\n", size.name, size.iterations);
        for (int fast = 0; fast < 2; ++fast) {
            const double serial = SerialShare(input, size.iterations, fast);
            std::printf(
                "    %-9s 1 thread %6.1f (%6.1f)   2 threads %6.1f   speed-up %.2f   serial "
                "share %.3f (expected speed-up %.2f)\n",
                kernels[fast], ns[fast][0], cpu[fast], ns[fast][1], ns[fast][0] / ns[fast][1],
                serial, Amdahl(serial, 2));
        }
        std::printf("    %-9s 1 thread %5.1fx (%5.1fx)   2 threads %5.1fx\n", "ratio",
                    ns[0][0] / ns[1][0], cpu[0] / cpu[1], ns[0][1] / ns[1][1]);
        if (size.sequences * size.length >= 2000000) {
            for (int fast = 0; fast < 2; ++fast) {
                const double peak = PeakBytes(input, 100, 2, fast);
                std::printf(
                    "  peak resident size, %s, %s, 100 iterations, 2 threads: %.1f MB = %.1f "
                    "bytes per position\n",
                    kernels[fast], size.name, peak / 1048576.0, peak / positions);
            }
        }
        RemoveInput(input);
    }
}

// A default run (2000 iterations) of the 2 Mb input at all threads.
void Long() {
    const Size& size = kSizes[2];
    const Input input = MakeInput(size.sequences, size.length, 777);
    const auto start = Clock::now();
    const double peak = PeakBytes(input, 2000, 0);
    std::printf("default run (2000 iterations) of %s at all threads: %.1f s, peak %.1f MB\n",
                size.name, Seconds(start, Clock::now()), peak / 1048576.0);
    RemoveInput(input);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "loop";
    if (mode == "loop") {
        Loop(argc > 2 ? std::atoi(argv[2]) : 200);
    } else if (mode == "tables") {
        const Input input = MakeInput();
        TableFill(input);
        const std::string command = "rm -rf '" + input.dir + "'";
        if (std::system(command.c_str()) != 0) std::perror("rm");
    } else if (mode == "full") {
        Full();
    } else if (mode == "threads") {
        Threads();
    } else if (mode == "long") {
        Long();
    } else if (mode == "peak" && argc == 6) {
        // bench_sampler peak DIR ITERATIONS THREADS FAST: the run PeakBytes measures.
        const std::string dir = argv[2];
        const Input input{dir, dir + "/input.fa", dir + "/out.txt"};
        PeakRun(input, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]) != 0);
    } else {
        std::fprintf(stderr, "usage: %s loop [iterations] | tables | full | threads | long\n",
                     argv[0]);
        return 2;
    }
    return 0;
}
