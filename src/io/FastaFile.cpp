/*
 * Turns the line pieces of a LineReader into FASTA records in one pass. A small per-line state
 * decides whether each piece extends the current header, adds letters to the current sequence, or
 * is dropped. Limits on header length, sequence count and total letters are checked before
 * anything is appended. When the settings carry a fits callback, an estimate of the bytes taken so
 * far is passed to it about once per megabyte.
 */
#include "io/FastaFile.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "io/LineReader.h"

namespace io {

namespace {

// OR-ing in 0x20 folds 'A'..'Z' onto 'a'..'z', and the unsigned char subtraction wraps anything
// below 'a' to a large value, so one compare accepts only ASCII letters: 'Z' gives 0x7A - 0x61 =
// 25, kept, while '[' gives 26, refused.
bool IsLetter(char c) {
    return static_cast<unsigned char>((static_cast<unsigned char>(c) | 0x20) - 'a') < 26;
}

// The share of the input read between two calls of the settings' fits.
constexpr long long kCheckEvery = 1 << 20;
// What one header adds to that share besides its characters (its records).
constexpr long long kBytesPerRecord = 256;

std::string AtLine(long line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool ReadFastaFile(const std::string& path, FastaRecords* out, std::string* error,
                   const FastaReadSettings& settings) {
    *out = FastaRecords();
    LineReader reader;
    if (!reader.Open(path, error)) return false;
    // A line's first piece sets the part; later pieces of the same line keep it, so a header or a
    // run of letters split across chunks continues where it stopped.
    enum class Part { kHeader, kLetters, kRest };  // what the current line's next piece is
    Part part = Part::kRest;
    FastaProgress progress;
    long long checkedAt = 0;
    LinePiece piece;
    while (reader.NextPiece(&piece)) {
        const char* text = piece.data;
        const std::size_t n = piece.size;
        if (piece.first) {
            if (n > 0 && text[0] == '>') {
                if (static_cast<long long>(out->names.size()) >= kMaxTotalLetters) {
                    *error =
                        AtLine(reader.LineNumber(), "more sequences than one run can hold (" +
                                                        std::to_string(kMaxTotalLetters) + ")");
                    return false;
                }
                out->names.emplace_back();
                out->seqs.emplace_back();
                part = Part::kHeader;
            } else {
                part = Part::kLetters;
            }
        }
        if (part == Part::kHeader) {
            std::string& name = out->names.back();
            // The test includes this piece, so a header is refused before its name passes
            // kMaxHeaderChars; the '>' counts as one character.
            if (static_cast<long long>(name.size() + n) > kMaxHeaderChars) {
                *error = AtLine(
                    reader.LineNumber(),
                    "a header longer than " + std::to_string(kMaxHeaderChars) + " characters");
                return false;
            }
            name.append(text, n);
            progress.nameBytes += static_cast<long long>(n);
        } else if (part == Part::kLetters) {
            std::size_t kept = 0;
            while (kept < n && IsLetter(text[kept])) ++kept;
            // Once switched to kRest, the rest of this line is dropped, in this piece and in any
            // later one.
            if (kept < n) part = Part::kRest;  // the first other character ends the letters
            // Letters before the first header have no sequence to join, so only their number is
            // kept.
            if (kept > 0 && out->names.empty()) {
                out->strayLetters += static_cast<long long>(kept);
            } else if (kept > 0) {
                if (out->totalLength + static_cast<long long>(kept) > kMaxTotalLetters) {
                    *error =
                        AtLine(reader.LineNumber(), "more letters in all than one run can hold (" +
                                                        std::to_string(kMaxTotalLetters) + ")");
                    return false;
                }
                std::string& seq = out->seqs.back();
                const std::size_t from = seq.size();
                seq.append(text, kept);
                if (!settings.keepCase) {
                    // an ASCII letter's case is its bit 0x20: clear it, no branch per letter
                    for (std::size_t i = from; i < seq.size(); ++i) seq[i] &= ~0x20;
                }
                out->totalLength += static_cast<long long>(kept);
                if (static_cast<long long>(seq.size()) > progress.longest)
                    progress.longest = static_cast<long long>(seq.size());
            }
        }
        // The estimate counts kept letters, header characters and kBytesPerRecord per sequence,
        // but not line endings or dropped characters. For example, 1,000,000 letters + 40,000
        // header characters + 100 × 256 = 1,065,600 ≥ 1,048,576, so the first call comes then. It
        // runs after any piece, so it may stop the read mid-line.
        if (settings.fits) {
            progress.letters = out->totalLength;
            progress.sequences = static_cast<long long>(out->names.size());
            const long long read =
                progress.letters + progress.nameBytes + kBytesPerRecord * progress.sequences;
            if (read - checkedAt >= kCheckEvery) {
                checkedAt = read;
                std::string why;
                if (!settings.fits(progress, &why)) {
                    *error = AtLine(reader.LineNumber(), why);
                    return false;
                }
            }
        }
    }
    // The loop also ends on a fault; the reader's message already carries its own "line N: "
    // prefix where it has one.
    if (reader.Failed()) {
        *error = reader.Error();
        return false;
    }
    if (out->names.empty()) {
        *error = "no header line (a line beginning with '>')";
        return false;
    }
    // Taken only once the reader has reached the end, so it covers the whole file.
    out->checksum = reader.Checksum();
    return true;
}

bool ReadFastaFile(const std::string& path, FastaRecords* out, std::string* error, bool keepCase) {
    FastaReadSettings settings;
    settings.keepCase = keepCase;
    return ReadFastaFile(path, out, error, settings);
}

// The views point into records.names. count++ == 0 holds only at the first repeat, so *first gets
// that header and is left untouched when there is none: for >a, >b, >a, >a the result is 2 and
// *first is ">a".
long long DuplicateNames(const FastaRecords& records, std::string* first) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(records.names.size());
    long long count = 0;
    for (const std::string& name : records.names) {
        if (!seen.insert(name).second && count++ == 0) *first = name;
    }
    return count;
}

}  // namespace io
