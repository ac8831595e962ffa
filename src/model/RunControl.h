// A run's controller: may put a stored state in place of the first sample
// before the iterations start, and may stop the run after an iteration (the
// run then writes no results). Unlike an observer it may change the state.
#pragma once

class CGibbsDP;
struct RunWork;

class RunControl {
  public:
    virtual ~RunControl() = default;
    // After set-up; returns the iteration to run first (1 for a fresh run).
    virtual int Start(CGibbsDP& sampler, RunWork& work) {
        (void)sampler;
        (void)work;
        return 1;
    }
    // After iteration t and the observer; false stops the run there.
    virtual bool Continue(const CGibbsDP& sampler, const RunWork& work, int t) {
        (void)sampler;
        (void)work;
        (void)t;
        return true;
    }
};
