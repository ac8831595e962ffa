// The background model of a run behind one interface: the slots of the
// likelihood rows (filled in bulk, so no call per position), a window's and a
// site's log-probability, and the null model of the model odds. Two
// implementations serve the three background choices: the first-order chain
// of the whole input (with the -b file's values in the slots it names) and
// per-letter values (the local composition, or each sequence's own chain).
// The set-up that builds a model's tables makes it the inputs' background
// (model/InputFiles.h); the implementations keep no state of their own.
#pragma once

#include <cstdint>
#include <functional>

#include "core/CString.h"

struct RunInputs;
struct SITEINFO;

class BackgroundModel {
  public:
    virtual ~BackgroundModel() = default;
    // The background value at `slot` of every row (rows of `stride`
    // doubles; row j of sequence s at rows[s][j x stride]) of every sequence.
    virtual void FillSlots(const RunInputs& in, double** rows, const int* seqLengths, int stride,
                           int slot) const = 0;
    // ln P of the m forward letters of sequence s from pos.
    virtual double Window(const RunInputs& in, int s, int pos, int m) const = 0;
    // ln P of a site of sequence s (either strand scores alike).
    virtual double Site(const RunInputs& in, int s, const SITEINFO& site) const = 0;
    // ln P of all sequences: the null model.
    virtual double NullModel(const RunInputs& in) const = 0;
    // The background probability of every letter, as the slots give it in
    // logarithms (the probability-space kernel's rows divide by it): take(s,
    // prob, n) for each sequence s in order, prob holding its n values (valid
    // during the call only), so only one sequence's values are held at a time.
    virtual void LetterProbabilities(
        const RunInputs& in,
        const std::function<void(int s, const double* prob, int n)>& take) const = 0;
};

// The first-order chain of the whole input (logBgProb; N counts as A in a
// word, -1.386 in a slot), with the -b file's values in the slots it names.
const BackgroundModel& MarkovBackground();
// Per-letter values (letterLogBg), summed over a window.
const BackgroundModel& LetterBackground();

// ln P of a word (at least one letter) under the first-order chain, N as A;
// and the same for m forward letters given by their base codes.
double MarkovWordLogPr(const RunInputs& in, const CString& word);
double MarkovCodesLogPr(const RunInputs& in, const std::uint8_t* codes, int m);
