// Module regions from the module tally of one sequence: the one rule that the
// results file's module lines and the standard files' modules share.
#pragma once

#include <vector>

// A module region: positions [start, end) of a sequence, 0-based.
struct ModuleRegion {
    int start = 0;
    int end = 0;                 // first position past the region
    bool atSequenceEnd = false;  // still open at the sequence's last position
};

// Where the two callers differ.
enum class ModuleEnds {
    // The results file's module lines: a region still open at the sequence's
    // last position is dropped, and a site that starts at the region's end
    // (the first position below one half) counts as one of its sites.
    kResultsFile,
    // The standard files: a region ends after its last position whose tally
    // exceeds H (positions of tally H at its end, which the probability files
    // print just below 0.5, are left out), a region still open at the
    // sequence's last position is closed there, and only sites that start
    // inside [start, end) count.
    kExact,
};

// Calls the module regions of one sequence of n positions. tally[p] counts the
// recorded iterations (recorded in all) with position p inside a module; with
// H = recorded / 2 (integer division) a region opens at a position whose tally
// exceeds H and closes at the first later position whose tally is below H (a
// tally equal to H neither opens nor closes). A region is kept when it spans
// at least minLength positions (end - start) and holds a site: some position
// with labels[p] != 0 (a site start of a motif with final sites) in its range.
// Regions come in rising position; none when recorded <= 0.
void CallModuleRegions(const int* tally, int n, int recorded, int minLength, const int* labels,
                       ModuleEnds ends, std::vector<ModuleRegion>* regions);
