// Shared helpers of the test suite: temporary files, running the real
// binary, and sampler objects built from small FASTA texts.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/RunDriver.h"
#include "model/GibbsDP.h"
#include "model/InputFiles.h"

namespace testsupport {

// Path of a fixture in tests/data.
std::string DataPath(const std::string& name);

// A fresh, empty scratch directory, removed when the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return dir; }
    // Writes text to the file `name` inside the directory; returns its path.
    std::string Write(const std::string& name, const std::string& text) const;
    // Copies the fixture tests/data/<fixture> to the file `name` inside the
    // directory; returns its path.
    std::string Copy(const std::string& name, const std::string& fixture) const;
    std::string File(const std::string& name) const { return dir + "/" + name; }

  private:
    std::string dir;
};

std::string ReadFile(const std::string& path);
// The gzip-compressed bytes of text (an empty member for an empty text).
std::string Gzip(const std::string& text);
// A results file or standard output past its first two lines (the banner and
// the echoed command line).
std::string PastCommandLine(const std::string& text);
bool FileExists(const std::string& path);
// Standard error without the lines every run adds after its results: the
// significance of its motifs and modules, and the warnings of a run with no
// motif, or none significant (each line from its marker through its line
// feed, a marker counting at the start of the text, of a line, or right
// after the progress bar's erase).
std::string WithoutSignificance(const std::string& text);
// The text without the lines that hold a run time (the wallSeconds values of
// summary.json, the run-time rows of report.html), which differ between runs.
std::string WithoutRunTime(const std::string& text);

struct RunResult {
    int status = -1;  // exit status of the process
    std::string out;  // standard output
    std::string err;  // standard error
};
// Runs the Tessalune binary with the given arguments in directory cwd.
RunResult RunTool(const std::vector<std::string>& args, const std::string& cwd = ".");

// The first n values the C library generator gives after srand(seed).
std::vector<int> Draws(unsigned int seed, int n);

// n letters of a fixed, irregular ACGT pattern; salt shifts it.
std::string Letters(int n, int salt = 0);

// A site list as plain values: site, pos, strand, tally, in list order.
using Site = std::tuple<std::string, int, int, int>;
std::vector<Site> Sites(const SiteList& list);

// R recorded iterations after a burn-in of 10.
void SetRecorded(ModelSettings& settings, int R);

// The two samplers hold the same modules (starts, log ratios) and sites.
void ExpectSameSample(CGibbsDP& a, CGibbsDP& b);

// Word scores under a per-letter background table: the window of m letters
// from pos, and a site there on either strand, score as the sum of the
// expected letter values (direct) over the window.
void ExpectWordScoresAreLetterSums(CGibbsDP& g, int s, const std::vector<double>& direct,
                                   const std::vector<std::pair<int, int>>& windows);

// A run whose sequences come from a FASTA text (an empty text: give
// run.setup.source.seqFile), with the tool's default settings unless changed
// before its set-up; its results files go to the scratch folder. Setup()
// seeds the generator, reads the sequences with their codes, places the
// initial state (Initialize) and builds the background (with the -b file's
// rows), as a run does;
// run.SetUpRun() sets up the whole run instead.
class SamplerFixture {
  public:
    explicit SamplerFixture(const std::string& fasta);
    CGibbsDP& operator*() { return run.sampler; }
    CGibbsDP* operator->() { return &run.sampler; }
    void Setup(unsigned int seed = 1);

    ScratchDir scratch;
    ModelSettings settings;
    SamplingRun run{settings, RunSetup()};
    RunInputs& inputs = run.inputs;
};

}  // namespace testsupport
