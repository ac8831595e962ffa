// The set-up of a run's inputs (model/RunInputs.h): the input files as the
// sampler takes them, read once per process (see io/KeptInputs.h) with the
// run's limits and messages, and the tables built from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CString.h"
#include "core/LogFunctions.h"
#include "io/BackgroundFile.h"
#include "limits/RunMemory.h"
#include "model/RunInputs.h"
#include "settings/Settings.h"

// Where a run's sequences come from and what the run may use: the threads of
// its sweep and the user's memory cap (--max-memory, 0 = none).
struct InputSource {
    CString seqFile;
    int threads = 1;
    long long maxMemory = 0;
};

// A set-up error: what app/ prints before it ends the process with status 1.
// The set-up functions below neither print it nor end anything.
struct SetupError {
    std::string line;    // the error line (msg::ErrorLine)
    std::string detail;  // then this line on standard error, when not empty
};

// The shape of a run of these settings before its input is read: motifs,
// threads, strands and the per-position background.
limits::RunShape SettingsShape(const ModelSettings& settings, const InputSource& source);

// ReadInputSeq: takes the sequences of the file named by source.seqFile (any
// input: a file, a FIFO, a pipe or "-" for standard input, plain or
// gzip-compressed; see io::ReadFastaFile for the rules), read once per
// process, into inputs (seqs, seqNames, seqCount, totalLength, seqLengths,
// meanLength). Letters are upper-cased, or with --soft-mask keep their case
// until BuildSequenceCodes has taken the mask from them. While the file is
// read, the letters read so far are checked against what a run can index and
// the memory it may use, so an input far too large stops the read. Letters
// before the first
// header (dropped) and repeated header lines are each reported by one
// warning. A file that cannot be read, is corrupt, holds a control byte or
// no header, or exceeds a limit gives false with "Input sequence file error!"
// and a line naming the file and the fault (or the memory check's own line).
bool ReadInputSeq(const ModelSettings& settings, const InputSource& source, RunInputs* inputs,
                  SetupError* error);

// The run's checks once its input is read (limits::CheckRunFits): false with
// one line for a run that cannot fit the sampler's integer types or the memory.
bool CheckRunFits(const ModelSettings& settings, const InputSource& source, const RunInputs& inputs,
                  SetupError* error);

// Base codes, complement codes and the last-N index of every sequence. With
// --soft-mask, lower-case letters count as N there, so that no site window
// holds one (the background still explains them); they are upper-cased once
// their mask is taken, so everything else reads the sequences as without it.
void BuildSequenceCodes(const ModelSettings& settings, RunInputs* inputs);

// Letters marked in masks[s] (one byte per letter of sequence s, nonzero =
// masked) become, for the motif windows only, like N: no site may cover
// them. The background and the letters themselves are unchanged.
void MaskSiteWindows(const std::vector<std::vector<std::uint8_t>>& masks, RunInputs* inputs);

// The first-order background of the whole input (bgProb, logBgProb).
// Each builder takes its logarithms from logs (the run's, model/RunLogs.h).
void BuildBackground(RunInputs* inputs, const LogFunctions& logs = LibraryLogFunctions());
// A background from the local composition within window of each letter
// (letterLogBg); window = 0 clears it.
void BuildLocalBackground(int window, RunInputs* inputs,
                          const LogFunctions& logs = LibraryLogFunctions());
// A first-order background fitted to each sequence (letterLogBg).
void BuildSequenceBackground(RunInputs* inputs, const LogFunctions& logs = LibraryLogFunctions());

// Reads and checks the motif matrix file (-M) into inputs->inputPWM; false
// with a line naming a file that cannot be used.
bool LoadInputPWM(const ModelSettings& settings, RunInputs* inputs, SetupError* error);

// Reads every input file of a run of these settings (the sequences, and the
// -M and -b files when given) into the kept inputs, with the run's own checks
// and messages: false with the error of the first file that cannot be used.
// Later runs, chains and checkpoints then take what was kept, so an input
// that cannot be reopened (a pipe, standard input) is read once.
bool ReadInputFiles(const ModelSettings& settings, const InputSource& source, SetupError* error);

// The good rows of the background file (-b), read once per process and
// checked against the sequences, into inputs->backgroundFileRows; false with
// a line naming a file that cannot be used and the line at fault.
bool LoadBackgroundFile(const ModelSettings& settings, RunInputs* inputs, SetupError* error);
