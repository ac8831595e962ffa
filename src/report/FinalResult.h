// The result of a run as every writer takes it: built once from the final
// state and the tallies, after the final sites are found and aligned. The
// classic results files and the run's summary read it; none counts again.
#pragma once

#include <array>
#include <string>
#include <vector>

class CGibbsDP;
struct Tallies;

// One final site of a motif.
struct ResultSite {
    int seq = 0;  // sequence index
    int pos = 0;  // start in forward-strand coordinates
    int width = 0;
    bool forward = true;
    int tally = 0;           // pooled posterior count
    double frequency = 0.0;  // tally over the recorded iterations (0 without any)
    std::string letters;     // as read on the site's own strand
    int module = -1;         // index in FinalResult::modules of the module its start lies in, or -1
};

// One motif: its final sites counted into a matrix, the frequencies and the
// consensus letters. With two sites or fewer it has no sites to show: the
// width is then the sampler's and the rest stays empty.
struct ResultMotif {
    int id = 0;  // 1-based, as in Motif_<id>
    int width = 0;
    int siteCount = 0;
    bool hasSites = false;                           // more than two final sites
    std::vector<int> counts;                         // width rows of A, C, G, T counts
    std::vector<std::array<double, 4>> frequencies;  // the counts over siteCount
    std::string consensus;          // per row the letter of the highest count (the first of equals)
    std::vector<ResultSite> sites;  // by sequence, in each sequence in list order
};

// One module line of the results file: sequence, the region's first position
// and its end position (0-based; the first position past the region, as
// printed), and the site labels printed after it.
struct ModuleLine {
    int seq = 0;
    int start = 0;
    int end = 0;
    std::string siteLabels;
};

// One module of the standard files: a module region with exact ends
// (ModuleEnds::kExact), which may differ from the module lines.
struct ResultModule {
    int seq = 0;
    int start = 0;               // 0-based, first position of the region
    int end = 0;                 // 0-based, first position past the region
    int peakTally = 0;           // highest module tally inside the region
    std::string siteLabels;      // its site starts in the module lines' form, +1(31)-3(50)
    bool atSequenceEnd = false;  // still open at the sequence's last position (no module line)
};

struct FinalResult {
    int recorded = 0;  // recorded iterations (R)
    std::vector<ResultMotif> motifs;
    // The module lines: the module regions of CallModuleRegions under the
    // results file's rules, each with the labels of the site starts from its
    // first position through its end position. Labels come from the motifs
    // with sites to show; a later motif, or a later site, overwrites an
    // earlier label at the same start. None with -s or without recorded
    // iterations.
    std::vector<ModuleLine> moduleLines;
    // The modules of the standard files, in sequence order, then position:
    // the module regions with exact ends, at least L / 5 positions long,
    // each holding a site start labelled as for the module lines; a site
    // belongs to the module its start lies in. None when there are no module
    // lines by rule (-s, no recorded iterations).
    std::vector<ResultModule> modules;
    double logOdds = 0.0;  // with -B
};

// The result of the run from its final state (best sites, module length,
// model odds) and its tallies.
FinalResult SummariseRun(const CGibbsDP& g, const Tallies& tallies);

// The module lines and the modules of a result whose motifs are summarised:
// from the module tally of every sequence (row s: one count per position of
// sequence s over result->recorded iterations) and the final module length
// L; none with independent motifs. Sets each site's module.
void CallModules(const std::vector<std::vector<int>>& moduleTally, int moduleLength,
                 bool independent, FinalResult* result);
