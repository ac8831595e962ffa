// The motif matrix file (-M), read into plain matrices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace io {

// Where and why a file could not be used: line 0 when the fault belongs to
// no line (the file cannot be opened, holds nothing usable, ...).
struct ReadFault {
    long line = 0;
    std::string what;
};

struct MatrixFileContent {
    // Per block, width x 4 values (rows A, C, G, T), each row smoothed and
    // normalised as (v + 0.0025 S) / (1.01 S) with S the row sum.
    std::vector<std::vector<double>> matrices;
    int ignored = 0;             // blocks beyond maxBlocks
    std::uint64_t checksum = 0;  // of the file's bytes as read (see ByteSource::Checksum)
};

// Reads a matrix file from any input (see ByteSource), plain or
// gzip-compressed, with lines of at most kMaxColumnLine characters. A ">"
// line opens a block whose width (1..49) follows the ">"; the next `width`
// lines are its rows of four non-negative numbers separated by tabs or
// blanks. Other lines outside blocks are ignored; blocks beyond the first
// maxBlocks are counted, not read. False with *fault when the file cannot be
// used.
bool ReadMatrixFile(const std::string& path, int maxBlocks, MatrixFileContent* out,
                    ReadFault* fault);

}  // namespace io
