#include "export/BedGraphTrack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/GenomeCoordinates.h"

namespace {

// Writes runs of one printed value, joining a run to the one before when it
// starts where that one ends with the same value; runs printed as 0.000 are
// dropped.
class RunWriter {
  public:
    explicit RunWriter(std::ostream& out) : out_(out) {}
    ~RunWriter() { Flush(); }
    void Add(const std::string& chrom, long long start, long long end, const char* value) {
        if (std::strcmp(value, "0.000") == 0) return;
        if (pending_ && start == end_ && chrom == chrom_ && std::strcmp(value, value_) == 0) {
            end_ = end;
            return;
        }
        Flush();
        pending_ = true;
        chrom_ = chrom;
        start_ = start;
        end_ = end;
        std::snprintf(value_, sizeof value_, "%s", value);
    }
    void Flush() {
        if (!pending_) return;
        out_ << chrom_ << '\t' << start_ << '\t' << end_ << '\t' << value_ << '\n';
        pending_ = false;
    }

  private:
    std::ostream& out_;
    bool pending_ = false;
    std::string chrom_;
    long long start_ = 0, end_ = 0;
    char value_[32] = "";
};

// Writes the bases [first, first + count) of chrom, where tallyAt(i) is the
// module tally of base first + i; a value is formatted only where the tally
// changes.
template <typename TallyAt>
void WriteBases(const std::string& chrom, long long first, long long count, TallyAt tallyAt,
                int divisor, RunWriter& writer) {
    if (count <= 0) return;
    char value[32], next[32];
    std::snprintf(value, sizeof value, "%.3f", static_cast<double>(tallyAt(0)) / divisor);
    long long runFirst = 0;
    for (long long i = 1; i < count; ++i) {
        if (tallyAt(i) == tallyAt(i - 1)) continue;
        std::snprintf(next, sizeof next, "%.3f", static_cast<double>(tallyAt(i)) / divisor);
        if (std::strcmp(next, value) == 0) continue;
        writer.Add(chrom, first + runFirst, first + i, value);
        std::memcpy(value, next, sizeof value);
        runFirst = i;
    }
    writer.Add(chrom, first + runFirst, first + count, value);
}

}  // namespace

void WriteModuleBedGraph(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    const int divisor = summary.moduleDivisor;
    // The sequences with a tally, in track order of their regions.
    std::vector<int> order;
    for (std::size_t s = 0; s < summary.moduleTally.size() && s < regions.size(); ++s) {
        if (!summary.moduleTally[s].empty()) order.push_back(static_cast<int>(s));
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int chrom = regions[a].chrom.compare(regions[b].chrom);
        return chrom != 0 ? chrom < 0 : regions[a].start < regions[b].start;
    });
    // The tally of sequence s at offset i from its region's first genome base.
    auto tallyOf = [&](int s, long long i) {
        const std::vector<int>& tally = summary.moduleTally[s];
        const long long n = static_cast<long long>(tally.size());
        return tally[regions[s].minus ? n - 1 - i : i];
    };

    RunWriter writer(out);
    std::vector<int> highest;  // the bases of a group of overlapping regions
    for (std::size_t i = 0; i < order.size();) {
        // A group: regions of one chromosome, each overlapping the span before it.
        const SequenceRegion& head = regions[order[i]];
        const long long first = head.start;
        long long end = first + static_cast<long long>(summary.moduleTally[order[i]].size());
        std::size_t j = i + 1;
        while (j < order.size() && regions[order[j]].chrom == head.chrom &&
               regions[order[j]].start < end) {
            end = std::max(end, regions[order[j]].start +
                                    static_cast<long long>(summary.moduleTally[order[j]].size()));
            ++j;
        }
        if (j == i + 1) {
            const int s = order[i];
            WriteBases(
                head.chrom, first, end - first, [&](long long b) { return tallyOf(s, b); }, divisor,
                writer);
        } else {
            highest.assign(static_cast<std::size_t>(end - first), 0);
            for (std::size_t g = i; g < j; ++g) {
                const int s = order[g];
                const long long offset = regions[s].start - first;
                const long long n = static_cast<long long>(summary.moduleTally[s].size());
                for (long long b = 0; b < n; ++b)
                    highest[offset + b] = std::max(highest[offset + b], tallyOf(s, b));
            }
            WriteBases(
                head.chrom, first, end - first, [&](long long b) { return highest[b]; }, divisor,
                writer);
        }
        i = j;
    }
}
