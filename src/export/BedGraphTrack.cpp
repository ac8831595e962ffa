#include "export/BedGraphTrack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "export/GenomeCoordinates.h"

namespace {

// Writes the run [begin, end) of sequence positions unless its value is zero.
void WriteRun(std::ostream& out, const SequenceRegion& region, long long begin, long long end,
              const char* value) {
    if (std::strcmp(value, "0.000") == 0) return;
    const TrackInterval at = ToTrack(region, begin, end, '.');
    out << region.chrom << '\t' << at.start << '\t' << at.end << '\t' << value << '\n';
}

}  // namespace

void WriteModuleBedGraph(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    char value[32], next[32];
    for (std::size_t s = 0; s < summary.moduleTally.size(); ++s) {
        const std::vector<int>& tally = summary.moduleTally[s];
        const SequenceRegion& region = regions[s];
        const int n = static_cast<int>(tally.size());
        if (n == 0) continue;
        // Walk in rising track position: backwards along a "(-)" sequence.
        const int step = region.minus ? -1 : 1;
        int p = region.minus ? n - 1 : 0;
        int runFirst = p;
        std::snprintf(value, sizeof value, "%.3f", ModuleProbability(summary, s, p));
        for (int i = 1; i < n; ++i) {
            const int q = p + step;
            if (tally[q] != tally[p]) {
                std::snprintf(next, sizeof next, "%.3f", ModuleProbability(summary, s, q));
                if (std::strcmp(next, value) != 0) {
                    WriteRun(out, region, std::min(runFirst, p), std::max(runFirst, p) + 1, value);
                    std::memcpy(value, next, sizeof value);
                    runFirst = q;
                }
            }
            p = q;
        }
        WriteRun(out, region, std::min(runFirst, p), std::max(runFirst, p) + 1, value);
    }
}
