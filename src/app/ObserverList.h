// Several run observers told in turn, in the order they were added.
#pragma once

#include <vector>

#include "app/RunObserver.h"

class ObserverList : public RunObserver {
  public:
    void Add(RunObserver* observer) { observers.push_back(observer); }
    bool Empty() const { return observers.empty(); }
    void AfterIteration(const SamplingRun& run, int t, double score) override {
        for (RunObserver* observer : observers) observer->AfterIteration(run, t, score);
    }
    void AfterResults(const SamplingRun& run) override {
        for (RunObserver* observer : observers) observer->AfterResults(run);
    }

  private:
    std::vector<RunObserver*> observers;
};
