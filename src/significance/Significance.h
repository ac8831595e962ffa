// The significance of a run's motifs and modules, judged outside the model
// against control sequences: for each motif a p-value and an E-value, for
// the modules the share of input against control sequences that hold one.
// Works from plain records: the sequences as strings, the motifs as
// frequency matrices, the settings; writes nothing.
//
// The test of a motif: the motif was fitted to the input, so any score of
// its own sites there is biased in its favour; it is judged instead by the
// words (5 to 10 letters) of its consensus. A word's evidence is Fisher's
// exact test of the units (sequences, cut into stretches of 1,000 letters)
// that hold it in the input against the units of the controls; the motif's p-value is that of
// its best word, calibrated for the search: the same smallest p over every
// word is taken on groups of controls that stand in for the input (each
// shaped like it), which gives the number of words effectively tried m,
// and p = 1 - exp(-m p_word). The E-value is p times the motifs tried.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/ControlSet.h"
#include "core/LogFunctions.h"

namespace significance {

// A reported motif, as the results file gives it.
struct MotifInput {
    int id = 0;             // 1-based, as in Motif_<id>
    bool hasSites = false;  // false: "No sites found!"
    std::string consensus;  // the motif's consensus letters, one per column
};

struct Settings {
    bool bothStrands = true;
    bool independent = false;  // -s: no modules
    int moduleLength = 200;    // L: a module's hits lie within this many letters
    int motifsTried = 1;       // motifs whose best is reported (K times the chains)
    double evalueThreshold = 0.05;
    int calibrationGroups = 10;  // groups of controls standing in for the input, at most
    // the logarithm functions of the run (model/RunLogs.h)
    const LogFunctions* logs = &LibraryLogFunctions();
};

struct MotifVerdict {
    int id = 0;
    bool tested = false;                      // false: see reason
    std::string reason;                       // why it was not tested, or what was found
    std::string word;                         // the word of the consensus that is the evidence
    long long inputUnits = 0, inputHits = 0;  // units, and those holding the word
    long long controlUnits = 0, controlHits = 0;
    double log10WordP = 0.0;   // Fisher's test of the word alone
    double log10P = 0.0;       // the motif's p-value (never above 0)
    double log10E = 0.0;       // log10 of p times the motifs tried
    bool significant = false;  // E below the threshold
};

struct ModuleVerdict {
    bool tested = false;
    std::string reason;         // why not tested
    std::vector<int> motifIds;  // the motifs whose hits make a module
    long long inputSequences = 0, inputWithModule = 0;
    long long controlSequences = 0, controlWithModule = 0;
    double log10P = 0.0;
    bool significant = false;
};

struct Report {
    bool computed = false;
    std::string controls;     // "shuffled" or "file"
    std::string controlFile;  // with --control
    int wordLength = 2;       // k of the shuffle
    int copies = 0;           // shuffled copies of each sequence
    long long controlLetters = 0;
    double wordsTried = 1.0;  // m: words effectively tried by the search
    double evalueThreshold = 0.05;
    int motifsTried = 1;
    std::vector<MotifVerdict> motifs;
    ModuleVerdict modules;
    double seconds = 0.0;
};

// Judges the motifs and the modules of a run. input: the sequences as the
// run read them (letters other than upper-case A, C, G, T hold no word);
// controls: groups shaped like the input (see ControlSet).
Report Assess(const std::vector<std::string>& input, const controls::ControlSet& controls,
              const std::vector<MotifInput>& motifs, const Settings& settings);

// p and E as numbers: 10^log10, never 0 (the smallest normal double at least)
// and never above 1 for a p-value.
double FromLog10(double log10Value);

// A p- or E-value given as log10, written like %.2g ("3.1e-23", "0.042"),
// also below the smallest double ("4.2e-512"); never "0".
std::string ValueText(double log10Value);
// The same for a reader that parses a double: values below the smallest
// normal double are written as that ("2.2e-308").
std::string ValueNumberText(double log10Value);

}  // namespace significance
