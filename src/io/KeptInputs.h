// The input files of a process, each read once and kept. A pipe, a FIFO or
// standard input cannot be read a second time, so what the first read gave
// (the records and the checksum of the file's bytes) serves every later use:
// the runs of -N, the chains (child processes inherit it), and the checksums
// of a checkpoint.
//
// Keeping is switched on by the tool for its whole process. Switched off (as
// in a test that rewrites a file between two reads), every request reads the
// file again; what it returns then stays valid until the next request for
// the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/BackgroundFile.h"
#include "io/FastaFile.h"
#include "io/MatrixFile.h"

namespace io {

// Switches keeping on or off; off also forgets whatever was kept.
void KeepInputs(bool on);

// The sequence file at path, read with the settings (keepCase must be the
// same on every request) or served as kept. Null with a one-line reason in
// *error when it cannot be read; *fresh tells whether it was read now.
const FastaRecords* KeptFasta(const std::string& path, const FastaReadSettings& settings,
                              std::string* error, bool* fresh);

// The matrix file at path (see ReadMatrixFile; maxBlocks the same on every
// request), read or served as kept; null with *fault.
const MatrixFileContent* KeptMatrices(const std::string& path, int maxBlocks, ReadFault* fault,
                                      bool* fresh);

// The good rows of the background file at path (see ReadBackgroundFile;
// the sequences the same on every request), read or served as kept; null with
// *fault.
const std::vector<BackgroundRow>* KeptBackground(const std::string& path, int seqCount,
                                                 const int* seqLengths, ReadFault* fault);

// The checksum of the bytes of a file read and kept (see
// ByteSource::Checksum); false when none is kept under that path.
bool KeptChecksum(const std::string& path, std::uint64_t* sum);

}  // namespace io
