/*
 * Builds and draws a one-line progress display on a stream, rewritten in place with a carriage
 * return and erase-to-end-of-line. ProgressLine makes the text; ProgressBar, as a run observer
 * called after each iteration, draws it at most once per interval, measures the rate from the time
 * of iteration 1 and erases the line when the run ends or before a line on standard output.
 */
#include "app/ProgressBar.h"

#include <unistd.h>

#include <chrono>
#include <cmath>

#include "app/RunDriver.h"

namespace {

// The run prints "Finish runing iteration t." after every multiple of this.
constexpr int kProgressLineEvery = CGibbsDP::kProgressLineEvery;
constexpr int kBarCells = 20;

// Rounds up to whole seconds: 45 gives "45 s", 125 gives "2:05", 3725 gives "1:02:05".
std::string TimeLeft(double seconds) {
    const long long s = static_cast<long long>(std::ceil(seconds));
    char text[48];
    if (s < 60) {
        std::snprintf(text, sizeof text, "%lld s", s);
    } else if (s < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    }
    return text;
}

}  // namespace

double SteadySeconds() {
    using clock = std::chrono::steady_clock;
    // Only differences of these values mean anything.
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

std::string ProgressLine(int runIndex, int runCount, int t, int maxIter, int burnIn,
                         double iterationsPerSecond) {
    std::string line;
    char text[96];
    if (runCount > 1) {
        std::snprintf(text, sizeof text, "run %d/%d  ", runIndex, runCount);
        line += text;
    }
    std::snprintf(text, sizeof text, "iteration %d/%d %s  [", t, maxIter,
                  t <= burnIn ? "burn-in " : "sampling");
    line += text;
    // Multiplied in long long before dividing: t=37 and maxIter=100 give 740/100 = 7 filled cells.
    const int full =
        maxIter > 0 ? static_cast<int>(static_cast<long long>(t) * kBarCells / maxIter) : 0;
    for (int i = 0; i < kBarCells; ++i) line += i < full ? '#' : '.';
    line += "]  ";
    // The negation also catches NaN; with no known rate no time left is shown.
    if (!(iterationsPerSecond > 0) || !std::isfinite(iterationsPerSecond)) {
        line += "-- it/s";
        return line;
    }
    std::snprintf(text, sizeof text, iterationsPerSecond < 100 ? "%.1f it/s" : "%.0f it/s",
                  iterationsPerSecond);
    line += text;
    line += ", " + TimeLeft((maxIter - t) / iterationsPerSecond) + " left";
    return line;
}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

bool ProgressBarWanted(bool quiet) {
    return !quiet && IsTerminal(stderr);
}

ProgressBar::ProgressBar(std::FILE* out, int runIndex, int runCount, bool clearForLines,
                         double (*now)())
    : out(out), runIndex(runIndex), runCount(runCount), clearForLines(clearForLines), now(now) {}

// Clears only when the bar is on screen, so repeated calls print nothing.
void ProgressBar::Erase() {
    if (!shown) return;
    std::fputs("\r\033[K", out);
    std::fflush(out);
    shown = false;
}

// AfterIteration: draws the bar at most once per kProgressBarInterval; erases
// it after the last iteration and, with clearForLines, before an iteration
// that prints a progress line on standard output.
void ProgressBar::AfterIteration(const SamplingRun& run, int t, double) {
    const ModelSettings& settings = run.settings;
    const double seconds = now();
    if (t == 1) firstSeconds = seconds;
    // Progress lines are printed during iteration t+1 when (t+1) is a multiple, so the bar goes
    // after iteration t.
    if (t >= settings.maxIter || (clearForLines && (t + 1) % kProgressLineEvery == 0)) {
        Erase();
        return;
    }
    if (drawn && seconds - lastDraw < kProgressBarInterval) return;
    const double elapsed = seconds - firstSeconds;
    // Counts iterations since the timestamp of iteration 1: t=11 after 2 s gives 5 it/s.
    const double rate = t > 1 && elapsed > 0 ? (t - 1) / elapsed : -1.0;
    const std::string line =
        ProgressLine(runIndex, runCount, t, settings.maxIter, settings.burnIn, rate);
    // \033[K clears what is left of a longer earlier line.
    std::fprintf(out, "\r%s\033[K", line.c_str());
    std::fflush(out);
    lastDraw = seconds;
    drawn = true;
    shown = true;
}
