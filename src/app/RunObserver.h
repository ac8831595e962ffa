// A run's listener: told of every finished iteration and of the finished
// results, so that summaries, progress displays and the like follow a run
// without becoming part of the sampler. It may read, never change, the state.
#pragma once

class SamplingRun;

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // After iteration t (1-based); score is the log posterior of its sample.
    virtual void AfterIteration(const SamplingRun& run, int t, double score) {
        (void)run;
        (void)t;
        (void)score;
    }
    // After both results files are written, while the tallies still exist.
    virtual void AfterResults(const SamplingRun& run) { (void)run; }
};
