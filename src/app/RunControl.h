// A run's controller: may put a stored state in place of the first sample
// before the iterations start, may stop the run after an iteration (the run
// then writes no results), and is told when the results are about to be
// written. Unlike an observer it may change the state.
#pragma once

class SamplingRun;

class RunControl {
  public:
    virtual ~RunControl() = default;
    // After set-up; returns the iteration to run first (1 for a fresh run), or
    // 0 to stop the run before any iteration.
    virtual int Start(SamplingRun& run) {
        (void)run;
        return 1;
    }
    // After iteration t and the observer; false stops the run there.
    virtual bool Continue(const SamplingRun& run, int t) {
        (void)run;
        (void)t;
        return true;
    }
    // After the last iteration, before the results files are written.
    virtual void BeforeResults(const SamplingRun& run) { (void)run; }
};
