// The FASTA sequence file, read into plain records.
#pragma once

#include <string>
#include <vector>

namespace io {

// Most letters (over all sequences), sequences and characters of a header
// that one run can hold; the sampler counts positions in int and needs
// headroom for sums of two positions.
constexpr long long kMaxTotalLetters = 1073741823;  // 2^30 - 1

struct FastaRecords {
    std::vector<std::string> names;  // header lines, ">" included, without line ending
    std::vector<std::string> seqs;   // letters of each sequence, upper case unless kept
    long long totalLength = 0;
    long long strayLetters = 0;  // letters before the first header, dropped
};

// Reads a FASTA file, plain or gzip-compressed (see LineReader). A header is
// a line beginning with ">"; every other line adds its ASCII letters,
// upper-cased, up to its first character that is not a letter. A line that
// holds a control byte (NUL and the like) anywhere is an error, so such bytes
// never reach a name or a sequence. Returns false with a one-line reason in
// *error (without the file name) when the file cannot be read, is corrupt,
// holds no header, or exceeds kMaxTotalLetters. With keepCase the letters
// keep their case (for a mask of soft-masked, lower-case letters).
bool ReadFastaFile(const std::string& path, FastaRecords* out, std::string* error,
                   bool keepCase = false);

}  // namespace io
