// Fuzz target: the FASTA reader on any bytes (plain, or gzip when the bytes
// begin with its magic).

#include <cstdint>

#include "FuzzInput.h"
#include "io/FastaFile.h"
#include "io/LineReader.h"

// Checks the reader's promises on arbitrary bytes, plain or gzip. A refusal is a single non-empty
// line. A success has a header, one sequence per name, names starting with '>' and free of control
// bytes, sequences of A to Z only, and totalLength equal to the summed lengths.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    io::FastaRecords read;
    std::string error;
    if (!io::ReadFastaFile(fuzzinput::AsFile(data, size), &read, &error)) {
        fuzzinput::Require(!error.empty() && error.find('\n') == std::string::npos,
                           "a failure has a one-line reason");
        return 0;
    }
    fuzzinput::Require(!read.names.empty(), "a good file has a header");
    fuzzinput::Require(read.names.size() == read.seqs.size(), "one sequence per header");
    // The sum is kept in long long so that many long sequences cannot overflow an int before it is
    // compared with totalLength.
    long long total = 0;
    for (const auto& name : read.names) {
        fuzzinput::Require(name[0] == '>', "a name begins with >");
        fuzzinput::Require(io::FindControlByte(name) == std::string::npos,
                           "no control byte in a name");
    }
    for (const auto& seq : read.seqs) {
        for (const char c : seq) fuzzinput::Require(c >= 'A' && c <= 'Z', "upper-case letters");
        total += static_cast<long long>(seq.size());
    }
    fuzzinput::Require(total == read.totalLength, "the total is the sum of the lengths");
    return 0;
}
