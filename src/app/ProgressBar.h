// The live progress bar: one line on standard error, rewritten in place while
// a run iterates, when standard error is a terminal. Standard output keeps its
// progress lines untouched; the bar steps aside for them.
#pragma once

#include <cstdio>
#include <string>

#include "app/RunObserver.h"

// At most one drawing of the bar in this many seconds.
inline constexpr double kProgressBarInterval = 0.25;

// Seconds of a steady clock.
double SteadySeconds();

// The text of the bar (no line control characters): run r of n when n > 1,
// iteration t of maxIter, the phase ("burn-in" up to burnIn, then
// "sampling"), a bar of the share done, the iterations per second and the time
// left. A negative rate means "not known yet".
std::string ProgressLine(int runIndex, int runCount, int t, int maxIter, int burnIn,
                         double iterationsPerSecond);

// True when the stream is a terminal.
bool IsTerminal(std::FILE* stream);

// True when a bar is wanted: standard error is a terminal and --quiet is not given.
bool ProgressBarWanted(bool quiet);

class ProgressBar : public RunObserver {
  public:
    // Draws on out for run runIndex (1-based) of runCount. clearForLines:
    // standard output shares the terminal, so the bar is erased before each
    // iteration that prints a progress line there. now: the clock, in seconds.
    ProgressBar(std::FILE* out, int runIndex, int runCount, bool clearForLines,
                double (*now)() = SteadySeconds);
    void AfterIteration(const SamplingRun& run, int t, double score) override;

  private:
    void Erase();

    std::FILE* out;
    int runIndex;
    int runCount;
    bool clearForLines;
    double (*now)();
    double firstSeconds = 0;  // time of iteration 1
    double lastDraw = 0;
    bool drawn = false;  // drawn at least once in this run
    bool shown = false;  // on the screen now
};
