// An observer that records the trace of a run and fills a RunSummary at its
// end. The caller sets the fields the sampler does not know (version,
// runIndex, runCount, resultsFile, localCoordinates) before or after the run.
#pragma once

#include "app/RunObserver.h"
#include "export/RunSummary.h"

class SummaryRecorder : public RunObserver {
  public:
    explicit SummaryRecorder(RunSummary* summary);
    void AfterIteration(const SamplingRun& run, int t, double score) override;
    void AfterResults(const SamplingRun& run) override;

  private:
    RunSummary* summary;
    double startSeconds;
};
