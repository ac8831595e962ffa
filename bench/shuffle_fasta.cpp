// Writes shuffled copies of a FASTA file's sequences, each keeping its
// k-letter words, with the controls' own shuffle: the negative sets of the
// significance measurement (bench/significance/run.sh).
//
//   shuffle_fasta INPUT SEED [K] > OUTPUT

#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/Shuffle.h"
#include "io/FastaFile.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("Usage: shuffle_fasta INPUT SEED [K] > OUTPUT\n", stderr);
        return 1;
    }
    io::FastaRecords records;
    std::string error;
    if (!io::ReadFastaFile(argv[1], &records, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const unsigned long long seed = std::strtoull(argv[2], nullptr, 10);
    const int k = argc > 3 ? std::atoi(argv[3]) : 2;
    if (k < 1 || k > controls::kMaxKeptWord) {
        std::fprintf(stderr, "K must be 1 to %d\n", controls::kMaxKeptWord);
        return 1;
    }
    for (std::size_t s = 0; s < records.seqs.size(); ++s) {
        controls::ControlRandom random(seed, s, 0);
        const std::string shuffled = controls::ShuffleKeepingWords(records.seqs[s], k, random);
        std::printf("%s\n", records.names[s].c_str());
        for (std::size_t i = 0; i < shuffled.size(); i += 60)
            std::printf("%s\n", shuffled.substr(i, 60).c_str());
    }
    return 0;
}
