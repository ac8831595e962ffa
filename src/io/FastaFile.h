// The FASTA sequence file, read into plain records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace io {

// Most letters (over all sequences), sequences and characters of a header
// that one run can hold; the sampler counts positions in int and needs
// headroom for sums of two positions.
constexpr long long kMaxTotalLetters = 1073741823;  // 2^30 - 1
// Longest header line: far beyond any real name, and small next to the
// letters a run holds.
constexpr long long kMaxHeaderChars = 1 << 20;

struct FastaRecords {
    std::vector<std::string> names;  // header lines, ">" included, without line ending
    std::vector<std::string> seqs;   // letters of each sequence, upper case unless kept
    long long totalLength = 0;
    long long strayLetters = 0;  // letters before the first header, dropped
    std::uint64_t checksum = 0;  // of the file's bytes as read (see ByteSource::Checksum)
};

// The figures of what has been read so far, for a caller's limit.
struct FastaProgress {
    long long letters = 0;
    long long sequences = 0;
    long long longest = 0;    // letters of the longest sequence
    long long nameBytes = 0;  // characters of all headers
};

struct FastaReadSettings {
    // Letters keep their case (for a mask of soft-masked, lower-case letters).
    bool keepCase = false;
    // Asked whenever about a megabyte more has been read: false, with a
    // one-line reason, stops the read (a run of this input cannot fit).
    std::function<bool(const FastaProgress&, std::string* why)> fits;
};

// Reads a FASTA file from any input (see ByteSource: a file, a FIFO, a pipe,
// "-" for standard input, plain or gzip-compressed), once, front to back. A
// header is a line beginning with ">"; every other line adds its ASCII
// letters, upper-cased, up to its first character that is not a letter; the
// letters go to their sequence as they arrive, never gathered as a line
// first. A line that holds a control byte (NUL and the like) anywhere is an
// error, so such bytes never reach a name or a sequence; so are a header
// longer than kMaxHeaderChars and more than kMaxTotalLetters letters.
// Returns false with a one-line reason in *error (without the file name,
// with "line N: " where a line is at fault) when the input cannot be read,
// is corrupt, holds no header, exceeds a limit or does not fit.
bool ReadFastaFile(const std::string& path, FastaRecords* out, std::string* error,
                   const FastaReadSettings& settings);
bool ReadFastaFile(const std::string& path, FastaRecords* out, std::string* error,
                   bool keepCase = false);

// The number of headers that repeat an earlier header line exactly, and the
// first such header (">" included) in *first.
long long DuplicateNames(const FastaRecords& records, std::string* first);

}  // namespace io
