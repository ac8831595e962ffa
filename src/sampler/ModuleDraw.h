// The backward draw of the modules of one sequence, shared by the two ways
// of computing its values (logarithms, or the probability-space kernel of
// --fast): both draw in the same order from the same places.
#pragma once

#include <algorithm>
#include <vector>

#include "core/Random.h"
#include "model/GibbsDP.h"

// The in-module value of letters e0 .. e1 from the in-module prefix values G
// of the log-space recursion.
struct PrefixMoveWindow {
    const double* G;
    double operator()(int e0, int e1) const { return e0 == 0 ? G[e1] : G[e1] - G[e0 - 1]; }
};

// The backward draw of the modules of sequence s (n > 0 letters, module span
// a): odds(i) is the probability that a module ends at candidate end i, or a
// negative value when its log lies at or below -200 (no number is drawn
// then); window(i) the in-module value of the module window ending at i;
// moveWindow(e0, e1) that of letters e0 .. e1 (the edge window of a pending
// length move). See ReferenceSteps::SampleModule.
template <typename Odds, typename Window, typename MoveWindow>
void DrawModulesBackward(CGibbsDP& g, int s, int n, Odds odds, Window window, MoveWindow moveWindow,
                         int* lengthMove) {
    MODULEINFO& mod = g.state.modules[s];
    mod.logRatio = 0.0;
    mod.moveLogRatio = 0.0;
    const int a = std::min(g.state.moduleLength, n);
    const int h = g.lengthStep;
    std::vector<int>& starts = mod.moduleStarts;
    starts.clear();
    int i = n - 1;
    while (i >= a - 1) {
        const double p = odds(i);
        bool accept = false;
        if (p >= 0.0) accept = rng::AcceptUniform() < p;
        if (g.settings.independent) accept = true;
        if (!accept) {
            --i;
            continue;
        }
        const int start = i - a + 1;
        starts.push_back(start);
        mod.logRatio += window(i) - g.WindowLogBg(s, start, a);
        if (*lengthMove >= 0) {
            int e0 = 0;
            switch (*lengthMove) {
                case 0:
                    e0 = start - h;
                    break;
                case 1:
                    e0 = i + 1;
                    break;
                case 2:
                    e0 = start;
                    break;
                default:
                    e0 = i - h + 1;
                    break;
            }
            const int e1 = e0 + h - 1;
            if (e0 < 0 || e1 >= n) {
                *lengthMove = -1;
            } else {
                mod.moveLogRatio += moveWindow(e0, e1) - g.WindowLogBg(s, e0, h);
            }
        }
        i = start - 1;
    }
    // A lengthening move would make modules that lie fewer than lengthStep
    // letters apart overlap: it is cancelled like one that leaves the sequence.
    if (*lengthMove == 0 || *lengthMove == 1) {
        for (std::size_t j = 1; j < starts.size(); ++j) {
            if (starts[j - 1] - (starts[j] + a) < h) *lengthMove = -1;
        }
    }
}
