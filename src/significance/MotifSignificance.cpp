#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "significance/Fisher.h"
#include "significance/ModuleTest.h"
#include "significance/Significance.h"
#include "significance/Words.h"

namespace significance {

namespace {

constexpr double kLn10 = 2.302585092994046;

// Whether each word of length k (by code) is simple, for k = kMinWord .. longest.
std::vector<std::vector<char>> SimpleWords(int longest) {
    std::vector<std::vector<char>> simple(longest + 1);
    for (int k = kMinWord; k <= longest; ++k) {
        simple[k].resize(std::size_t{1} << (2 * k));
        for (std::size_t code = 0; code < simple[k].size(); ++code)
            simple[k][code] = IsSimpleCode(code, k) ? 1 : 0;
    }
    return simple;
}

// Words of the family: every word that is not simple, counted once with its
// reverse complement when both strands are searched.
double FamilySize(const std::vector<std::vector<char>>& simple, bool bothStrands) {
    double size = 0;
    for (int k = kMinWord; k < static_cast<int>(simple.size()); ++k) {
        for (std::size_t code = 0; code < simple[k].size(); ++code) {
            if (simple[k][code]) continue;
            if (bothStrands && ReverseComplementCode(code, k) < code) continue;
            size += 1;
        }
    }
    return size;
}

// ln of the smallest p-value of any word of the family in group `own`
// against the other groups (counts: those of `all`, which holds own, minus
// own's). For a given number of units a in own, the word with the fewest
// control units is the most significant, so one test per value of a suffices.
double SmallestLogP(const WordPresence& own, const WordPresence& all, long long otherUnits,
                    const std::vector<std::vector<char>>& simple, const LogFunctions& logs) {
    const long long n1 = own.unitCount();
    std::map<std::uint32_t, std::uint32_t> fewest;  // units in own -> fewest control units
    for (int k = kMinWord; k <= own.longestWord(); ++k) {
        const std::vector<std::uint32_t>& a = own.Table(k);
        const std::vector<std::uint32_t>& b = all.Table(k);
        for (std::size_t code = 0; code < a.size(); ++code) {
            if (a[code] == 0 || simple[k][code]) continue;
            const std::uint32_t control = b[code] - a[code];
            auto it = fewest.find(a[code]);
            if (it == fewest.end()) {
                fewest.emplace(a[code], control);
            } else if (control < it->second) {
                it->second = control;
            }
        }
    }
    double best = 0.0;
    for (const auto& [a, b] : fewest)
        best = std::min(best, LogFisherUpper(a, n1, b, otherUnits, logs));
    return best;
}

// ln of the calibrated p-value 1 - exp(-m p) from ln p and m.
double CalibratedLogP(double logP, double m, const LogFunctions& logs) {
    const double x = logP + logs.log(m);
    if (x < -20.0) return x;  // 1 - exp(-y) = y to double precision
    return std::min(0.0, logs.log(-logs.expm1(-logs.exp(x))));
}

}  // namespace

double FromLog10(double log10Value) {
    if (!(log10Value < 0.0)) return log10Value >= 0.0 ? std::pow(10.0, log10Value) : 1.0;
    const double v = std::pow(10.0, log10Value);
    return std::max(v, std::numeric_limits<double>::min());
}

std::string ValueText(double log10Value) {
    char text[64];
    if (log10Value >= -300.0) {
        std::snprintf(text, sizeof text, "%.2g", std::pow(10.0, std::min(log10Value, 300.0)));
        return text;
    }
    double exponent = std::floor(log10Value);
    double mantissa = std::pow(10.0, log10Value - exponent);
    if (mantissa >= 9.95) {  // rounds up to the next power of ten
        mantissa = 1.0;
        exponent += 1.0;
    }
    std::snprintf(text, sizeof text, "%.1fe%.0f", mantissa, exponent);
    return text;
}

std::string ValueNumberText(double log10Value) {
    const double smallest = std::log10(std::numeric_limits<double>::min());
    return ValueText(std::max(log10Value, smallest + 0.001));
}

Report Assess(const std::vector<std::string>& input, const controls::ControlSet& controls,
              const std::vector<MotifInput>& motifs, const Settings& settings) {
    const auto start = std::chrono::steady_clock::now();
    const LogFunctions& logs = *settings.logs;
    Report report;
    report.computed = true;
    report.controls = controls.shuffled() ? "shuffled" : "file";
    report.wordLength = controls.controlSettings().wordLength;
    report.evalueThreshold = settings.evalueThreshold;
    report.motifsTried = std::max(1, settings.motifsTried);

    int widest = kMinWord;
    for (const MotifInput& motif : motifs)
        widest = std::max(widest, static_cast<int>(motif.consensus.size()));
    const int longest = std::min(widest, kMaxWord);
    const bool both = settings.bothStrands;
    const std::vector<std::vector<char>> simple = SimpleWords(longest);

    // Group 0 only stands in for the input when there are others; the input
    // is compared with the rest, so that it and the groups standing in for
    // it meet controls of one size.
    const int groups = controls.groupCount();
    const int firstControl = groups > 1 ? 1 : 0;
    report.copies = controls.shuffled() ? groups - firstControl : 0;
    WordCounter counter(longest);
    WordPresence inputWords(longest, both), controlWords(longest, both), groupZero(longest, both),
        scratch(longest, both);
    counter.Count(input, &inputWords);
    for (int g = 0; g < groups; ++g) {
        const std::vector<std::string> group = controls.Group(g);
        for (const std::string& s : group)
            report.controlLetters += static_cast<long long>(s.size());
        if (g == 0 && firstControl == 1) {
            counter.Count(group, &groupZero);
        } else {
            counter.Count(group, &scratch);
            controlWords.Add(scratch);
        }
    }

    // Calibration: each standing-in group against all other groups.
    const double family = FamilySize(simple, both);
    double m = family;
    const int standIns = std::min(settings.calibrationGroups, groups - firstControl);
    if (firstControl == 1 && standIns > 0) {
        WordPresence all = controlWords;
        all.Add(groupZero);
        double sum = 0.0;
        for (int r = 1; r <= standIns; ++r) {
            counter.Count(controls.Group(r), &scratch);
            const long long otherUnits = all.unitCount() - scratch.unitCount();
            sum += logs.exp(SmallestLogP(scratch, all, otherUnits, simple, logs));
        }
        m = sum > 0 ? standIns / sum : family;
        m = std::min(family, std::max(1.0, m));
    }
    report.wordsTried = m;

    const long long n1 = inputWords.unitCount();
    const long long n2 = controlWords.unitCount();
    const double logTried = logs.log(static_cast<double>(report.motifsTried));
    for (const MotifInput& motif : motifs) {
        MotifVerdict verdict;
        verdict.id = motif.id;
        verdict.inputUnits = n1;
        verdict.controlUnits = n2;
        verdict.log10E = logTried / kLn10;
        const std::string& consensus = motif.consensus;
        if (!motif.hasSites) {
            verdict.reason = "no sites";
        } else if (IsSimpleConsensus(consensus)) {
            verdict.reason =
                "a simple repeat: runs and alternations of letters are not taken for motifs";
        } else {
            double bestLogP = 1.0;
            const int w = static_cast<int>(consensus.size());
            for (int k = kMinWord; k <= longest; ++k) {
                for (int i = 0; i + k <= w; ++i) {
                    const std::string word = consensus.substr(i, k);
                    const std::uint64_t code = WordCode(word, both);
                    if (simple[k][code]) continue;
                    const long long a = inputWords.Units(k, code);
                    const long long b = controlWords.Units(k, code);
                    const double logP = LogFisherUpper(a, n1, b, n2, logs);
                    if (bestLogP > 0.0 || logP < bestLogP) {
                        bestLogP = logP;
                        verdict.word = word;
                        verdict.inputHits = a;
                        verdict.controlHits = b;
                    }
                }
            }
            if (bestLogP > 0.0) {
                verdict.reason = "its words are simple repeats";
            } else {
                verdict.tested = true;
                verdict.log10WordP = bestLogP / kLn10;
                verdict.log10P = CalibratedLogP(bestLogP, m, logs) / kLn10;
                verdict.log10E = verdict.log10P + logTried / kLn10;
                verdict.significant = verdict.log10E < logs.log10(settings.evalueThreshold);
            }
        }
        report.motifs.push_back(verdict);
    }

    report.modules = TestModules(input, controls, firstControl, report.motifs, settings);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

}  // namespace significance
