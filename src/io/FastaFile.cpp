#include "io/FastaFile.h"

#include <string>

#include "io/LineReader.h"

namespace io {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string LimitMessage(const char* what) {
    return std::string("more ") + what + " than one run can hold (" +
           std::to_string(kMaxTotalLetters) + ")";
}

}  // namespace

bool ReadFastaFile(const std::string& path, FastaRecords* out, std::string* error, bool keepCase) {
    *out = FastaRecords();
    LineReader reader;
    if (!reader.Open(path, error)) return false;
    std::string line;
    while (reader.Next(line)) {
        const std::size_t bad = FindControlByte(line);
        if (bad != std::string::npos) {
            *error = "line " + std::to_string(reader.LineNumber()) + ": " +
                     ControlByteMessage(line, bad);
            return false;
        }
        if (!line.empty() && line[0] == '>') {
            if (static_cast<long long>(line.size()) > kMaxTotalLetters) {
                *error = "line " + std::to_string(reader.LineNumber()) + ": " +
                         LimitMessage("characters in a header");
                return false;
            }
            if (static_cast<long long>(out->names.size()) >= kMaxTotalLetters) {
                *error = LimitMessage("sequences");
                return false;
            }
            out->names.push_back(line);
            out->seqs.emplace_back();
            continue;
        }
        std::size_t kept = 0;
        while (kept < line.size() && IsLetter(line[kept])) ++kept;
        if (kept == 0) continue;
        if (out->names.empty()) {
            out->strayLetters += static_cast<long long>(kept);
            continue;
        }
        out->totalLength += static_cast<long long>(kept);
        if (out->totalLength > kMaxTotalLetters) {
            *error = LimitMessage("letters in all");
            return false;
        }
        std::string& seq = out->seqs.back();
        for (std::size_t i = 0; i < kept; ++i) {
            const char c = line[i];
            seq.push_back(c >= 'a' && c <= 'z' && !keepCase ? static_cast<char>(c - 'a' + 'A') : c);
        }
    }
    if (reader.Failed()) {
        *error = reader.Error();
        return false;
    }
    if (out->names.empty()) {
        *error = "no header line (a line beginning with '>')";
        return false;
    }
    return true;
}

}  // namespace io
