/*
 * Rebuilds the summary's module list from the final result's modules, in their order.
 */
#include "export/SummaryModules.h"

void FillSummaryModules(const FinalResult& result, RunSummary* summary) {
    RunSummary& r = *summary;
    r.modules.clear();
    for (const ResultModule& m : result.modules) {
        SummaryModule module;
        module.seq = m.seq;
        module.start = m.start;
        module.end = m.end;
        // moduleDivisor must be set before this call: a tally of 30 over 40 gives 0.75.
        module.peakProbability = static_cast<double>(m.peakTally) / r.moduleDivisor;
        module.siteLabels = m.siteLabels;
        module.atSequenceEnd = m.atSequenceEnd;
        r.modules.push_back(module);
    }
}
