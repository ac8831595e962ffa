// The inputs of a run as the sampler reads them: the sequences with their
// integer codes, the background model and the motif matrices of the start.
// Set up once per run (model/InputFiles.h), then read-only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CString.h"
#include "io/BackgroundFile.h"
#include "model/BackgroundModel.h"

// Integer views of one sequence for the per-position loops, built once per run.
struct SequenceCodes {
    std::vector<std::uint8_t> code;    // base code of each letter
    std::vector<std::uint8_t> rcCode;  // base code of the letter's complement
    // index of the last N or n (or soft-masked or masked letter) at or before j; -1 if none
    std::vector<int> lastN;
};

struct RunInputs {
    std::vector<CString> seqs;      // letters, upper case
    std::vector<CString> seqNames;  // header lines, ">" included
    int seqCount = 0;
    int totalLength = 0;
    std::vector<int> seqLengths;
    int meanLength = 0;  // mean letters per sequence (0 without sequences)
    std::vector<SequenceCodes> seqCodes;
    // First-order background of the whole input: 4 base frequencies, then
    // 16 transition probabilities (row: the letter before); and their logs.
    double bgProb[20] = {};
    double logBgProb[20] = {};
    // Per sequence, per position: ln of the letter's local (or the
    // sequence's own) background probability; empty when the first-order
    // background of the whole input serves.
    std::vector<std::vector<double>> letterLogBg;
    // With -b: the file's good rows (read once per process, kept there),
    // whose values replace the background slots they name; else null.
    const std::vector<io::BackgroundRow>* backgroundFileRows = nullptr;
    // The background model in force: the first-order chain until a local or
    // per-sequence background is built (the first sample is scored against
    // the chain), then that one.
    const BackgroundModel* background = &MarkovBackground();
    // Matrices of the motif matrix file (rows smoothed) or of the enriched
    // words, applied at iteration 1.
    std::vector<std::vector<double>> inputPWM;
};
