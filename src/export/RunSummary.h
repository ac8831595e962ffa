// The plain record of a finished run, filled once at its end: everything the
// standard files and the report show, with no tie to the sampler's objects.
// Writers take it and a stream, so each can be tested on a hand-made record.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "settings/SummarySetting.h"
#include "significance/Significance.h"

struct SummarySequence {
    std::string name;  // the header line, ">" included (as the results file prints it)
    int length = 0;
};

struct SummarySite {
    int seq = 0;  // sequence index
    int pos = 0;  // 0-based start in forward-strand coordinates
    int width = 0;
    bool forward = true;
    double frequency = 0.0;  // share of the recorded iterations, as printed (%.3f)
    std::string letters;     // as read on the site's own strand
    int module = -1;         // index in RunSummary::modules of the module its start lies in, or -1
};

struct SummaryMotif {
    int id = 0;             // 1-based, as in Motif_<id>
    int width = 0;          // final width
    int siteCount = 0;      // number of final sites
    bool hasSites = false;  // false: "No sites found!" (fewer than three sites)
    std::string consensus;
    std::vector<std::array<double, 4>> frequencies;  // width rows of A, C, G, T, as printed
    std::vector<SummarySite> sites;
};

// A module of the standard files (SummaryModules.h): a module region under
// the exact rules, which may differ from the results file's module lines.
struct SummaryModule {
    int seq = 0;
    int start = 0;                 // 0-based, first position of the region
    int end = 0;                   // 0-based, first position past the region
    double peakProbability = 0.0;  // highest module probability inside the region
    std::string siteLabels;        // its site starts in the results file's form, +1(31)-3(50)
    bool atSequenceEnd = false;    // still open at the sequence's last position (no module line)
};

// A configuration that --accurate tried before the run, with the evidence of
// its motifs against the controls (see choice/CandidateChoice.h).
struct SummaryCandidate {
    std::string name;           // "modules, per-sequence background, site cost 0.5"
    std::string options;        // the options it means: "--word-start --site-cost 0.5 ..."
    int pilotIterations = 0;    // iterations of its trial run
    double evidence = 0.0;      // sum of -log10 E over its distinct significant motifs
    int significantMotifs = 0;  // distinct significant motifs
    bool anyTested = false;     // some motif had an E-value
    double bestLog10E = 0.0;    // log10 of its smallest E (with anyTested)
    bool chosen = false;        // the configuration of this run
};

struct RunSummary {
    // Tool and run.
    std::string version;      // "Tessalune 1.0"
    std::string commandLine;  // the words of the command line, blank-separated (no banner)
    unsigned int seed = 0;
    int runIndex = 1;  // 1-based, of -N runs
    int runCount = 1;
    std::string resultsFile;  // the -o name as seen from the --outdir folder (a relative path)
    // Parameters.
    int motifCount = 0;
    int moduleLength = 0;  // at the end of the run (it moves with -d)
    int minWidth = 0;
    int maxWidth = 0;
    int iterations = 0;
    int burnIn = 0;
    double threshold = 0.0;
    bool bothStrands = true;
    bool independent = false;       // -s
    bool sampleParams = false;      // -P
    bool sampledLength = false;     // -d (module length sampled)
    bool modelOdds = false;         // -B
    bool localCoordinates = false;  // --local-coords: tracks in sequence coordinates
    // Every option that shaped the run, in the usage text's order; filled by
    // the caller that parsed the command line.
    std::vector<SummarySetting> settings;
    // Input.
    std::string seqFile;
    long long totalLength = 0;
    std::vector<SummarySequence> sequences;
    std::array<double, 4> background = {{0.25, 0.25, 0.25, 0.25}};  // base frequencies
    // Results.
    std::vector<SummaryMotif> motifs;
    std::vector<SummaryModule> modules;  // in sequence order, then position: module_<index + 1>
    double logOdds = 0.0;                // Log-PMO, with modelOdds
    // Module probability of every position, as tally / divisor (printed %.3f);
    // empty rows when nothing was recorded.
    std::vector<std::vector<int>> moduleTally;
    int moduleDivisor = 1;
    // Sampler trace: log posterior of the sample after iteration t at [t-1].
    std::vector<double> logPosterior;
    std::vector<int> widthMoveIterations;  // iterations with width and phase moves
    double bestLogPosterior = 0.0;
    double wallSeconds = 0.0;
    // Significance of the motifs and modules against controls (filled after the run).
    significance::Report significance;
    // --accurate: the configurations tried, the chosen one marked (empty without it).
    std::vector<SummaryCandidate> candidates;
};

// The significance verdict of a motif (matched by its id), or nullptr when
// the run was not judged.
inline const significance::MotifVerdict* VerdictOf(const RunSummary& summary,
                                                   const SummaryMotif& motif) {
    for (const significance::MotifVerdict& verdict : summary.significance.motifs) {
        if (verdict.id == motif.id) return &verdict;
    }
    return nullptr;
}

// The module probability of position p of sequence s as the results file prints it.
inline double ModuleProbability(const RunSummary& summary, int s, int p) {
    const std::vector<int>& row = summary.moduleTally[s];
    return row.empty() ? 0.0 : static_cast<double>(row[p]) / summary.moduleDivisor;
}
