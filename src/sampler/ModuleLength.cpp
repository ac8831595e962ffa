// Metropolis-Hastings update of the module length after the burn-in.

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "model/GibbsDP.h"

// UpdateModuleLength: accepts or rejects the pending move (0 grow at the
// module starts, 1 grow at the ends, 2 shrink at the starts, 3 shrink at the
// ends) from the edge-window ratios module sampling gathered, with a prior
// that multiplies by 14/15 per lengthening step. On acceptance L changes by
// lengthStep and, for moves at the starts, every start moves with it; a
// module window is then kept inside its sequence (a sequence shorter than the
// module holds one module, from position 0). A grow past the maximum module
// length (when set) is refused without a draw.
void CGibbsDP::UpdateModuleLength(int lengthMove) {
    double S = 0.0;
    for (int s = 0; s < inputs.seqCount; ++s) S += state.modules[s].moveLogRatio;
    const bool grow = lengthMove <= 1;
    const int newLength = grow ? state.moduleLength + lengthStep : state.moduleLength - lengthStep;
    if (grow && settings.maxModuleLength > 0 && newLength > settings.maxModuleLength)
        return;  // past --max-module-length: refused, no number drawn
    const LogFunctions& logs = Logs();
    const double c = grow ? logs.log(0.9333333333333333) + S : logs.log(1.0714285714285714) - S;
    bool accept = c > 0;
    if (!accept && c >= -200) accept = rng::AcceptUniform() < logs.exp(c);
    if (!accept) return;
    state.moduleLength = newLength;
    const int shift = lengthMove == 0 ? -lengthStep : lengthMove == 2 ? lengthStep : 0;
    for (int s = 0; s < inputs.seqCount; ++s) {
        const int n = inputs.seqs[s].GetLength();
        const int lastStart = n - std::min(newLength, n);
        for (int j = 0; j < state.modules[s].moduleNum(); ++j) {
            int& start = state.modules[s].moduleStarts[j];
            start = std::min(std::max(start + shift, 0), lastStart);
        }
    }
}
