// Several run observers told in turn, in the order they were added.
#pragma once

#include <vector>

#include "model/RunObserver.h"

class ObserverList : public RunObserver {
  public:
    void Add(RunObserver* observer) { observers.push_back(observer); }
    bool Empty() const { return observers.empty(); }
    void AfterIteration(const CGibbsDP& sampler, int t, double score) override {
        for (RunObserver* observer : observers) observer->AfterIteration(sampler, t, score);
    }
    void AfterResults(const CGibbsDP& sampler, const RunWork& work) override {
        for (RunObserver* observer : observers) observer->AfterResults(sampler, work);
    }

  private:
    std::vector<RunObserver*> observers;
};
