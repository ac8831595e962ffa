// The per-position background file (-b), read line by line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "io/MatrixFile.h"

namespace io {

// One position of the background file: 0-based sequence and position, and
// the probabilities of the letter if it is A, T, C or G (the file's column
// order, columns 3 to 6).
struct BackgroundRow {
    int seq = 0;
    int pos = 0;
    double probATCG[4] = {0.0, 0.0, 0.0, 0.0};
};

// Reads a background file from any input (see ByteSource), plain or
// gzip-compressed, with lines of at most kMaxColumnLine characters:
// tab-separated lines of at least seven fields (sequence number from 1,
// unused, the four probabilities, position from 1). Lines of 10 characters
// or fewer, a line ending counted as one, are skipped. Every other line must
// name a sequence below seqCount and a position inside it (seqLengths), with
// four positive finite probabilities; each good row is handed to `take` in
// file order. False with *fault at the first line that is not good; with
// checksum given, it receives that of the file's bytes (see
// ByteSource::Checksum).
bool ReadBackgroundFile(const std::string& path, int seqCount, const int* seqLengths,
                        const std::function<void(const BackgroundRow&)>& take, ReadFault* fault,
                        std::uint64_t* checksum = nullptr);

}  // namespace io
