/*
 * Scans one sequence's module tally for runs above half the recorded iterations, and keeps those
 * that are long enough and hold a labelled site start.
 */
#include "report/ModuleCalling.h"

void CallModuleRegions(const int* tally, int n, int recorded, int minLength, const int* labels,
                       ModuleEnds ends, std::vector<ModuleRegion>* regions) {
    regions->clear();
    if (recorded <= 0) return;
    const int H = recorded / 2;
    const bool exact = ends == ModuleEnds::kExact;
    // Keeps [start, end) when it is long enough and holds a site.
    auto close = [&](int start, int end, bool atSequenceEnd) {
        if (end - start < minLength) return;
        // With kResultsFile, end is the first position below H and is itself searched for a label.
        const int last = exact || end >= n ? end - 1 : end;  // the results file also reads end
        for (int q = start; q <= last; ++q) {
            if (labels[q] == 0) continue;
            regions->push_back(ModuleRegion{start, end, atSequenceEnd});
            return;
        }
    };
    bool inside = false;
    int start = 0, lastAbove = 0;
    for (int p = 0; p < n; ++p) {
        const int v = tally[p];
        if (!inside) {
            if (v > H) {
                inside = true;
                start = lastAbove = p;
            }
            continue;
        }
        if (v > H) lastAbove = p;
        // With recorded 10 (H 5), tallies 6,6,5,2 from position 3 open at 3, leave lastAbove at 4
        // and close at 6: exact end 5, results-file end 6.
        if (v >= H) continue;
        inside = false;
        close(start, exact ? lastAbove + 1 : p, false);
    }
    if (inside && exact) close(start, lastAbove + 1, true);
}
