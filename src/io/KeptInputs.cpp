/*
 * Serves each input's parsed content from one process-wide store, keyed by path and split by kind,
 * so a file is read only on its first request while keeping is on. Each Kept* function looks in
 * its map, refuses standard input already kept under another kind, and otherwise reads the file
 * and moves the result into the map. It then returns a pointer into that map; std::map nodes do
 * not move when others are inserted.
 */
#include "io/KeptInputs.h"

#include <map>

#include "io/ByteSource.h"

namespace io {

namespace {

struct Kept {
    bool on = false;
    std::map<std::string, FastaRecords> fasta;
    std::map<std::string, MatrixFileContent> matrices;
    struct Background {
        std::vector<BackgroundRow> rows;
        std::uint64_t checksum = 0;
    };
    std::map<std::string, Background> background;
};

// A function-local static built on first use and shared by every function here.
Kept& Store() {
    static Kept kept;
    return kept;
}

// Standard input serves one input only: a second kind of file read from it
// would find it empty.
const char* kStandardInputTaken = "standard input is read for another input already";

// kind is 0 for sequences, 1 for matrices and 2 for background. The result is true only while
// keeping is on, the path is "-", and another kind already holds it.
bool StandardInputTaken(const std::string& path, int kind) {
    const Kept& k = Store();
    if (!k.on || !IsStandardInput(path)) return false;
    return (kind != 0 && k.fasta.count(path)) || (kind != 1 && k.matrices.count(path)) ||
           (kind != 2 && k.background.count(path));
}

}  // namespace

void KeepInputs(bool on) {
    Kept& k = Store();
    k.on = on;
    if (!on) {
        k.fasta.clear();
        k.matrices.clear();
        k.background.clear();
    }
}

const FastaRecords* KeptFasta(const std::string& path, const FastaReadSettings& settings,
                              std::string* error, bool* fresh) {
    Kept& k = Store();
    *fresh = false;
    // With keeping off the lookup is skipped, so the file is read again.
    if (k.on) {
        const auto found = k.fasta.find(path);
        if (found != k.fasta.end()) return &found->second;
    }
    if (StandardInputTaken(path, 0)) {
        *error = kStandardInputTaken;
        return nullptr;
    }
    FastaRecords read;
    if (!ReadFastaFile(path, &read, error, settings)) return nullptr;
    *fresh = true;
    // operator[] creates the slot on the first read. A later read of the same path with keeping
    // off reuses that node, so earlier pointers then see the new records.
    FastaRecords& slot = k.fasta[path];
    slot = std::move(read);
    return &slot;
}

const MatrixFileContent* KeptMatrices(const std::string& path, int maxBlocks, ReadFault* fault,
                                      bool* fresh) {
    Kept& k = Store();
    *fresh = false;
    if (k.on) {
        const auto found = k.matrices.find(path);
        if (found != k.matrices.end()) return &found->second;
    }
    if (StandardInputTaken(path, 1)) {
        *fault = ReadFault{0, kStandardInputTaken};
        return nullptr;
    }
    MatrixFileContent read;
    if (!ReadMatrixFile(path, maxBlocks, &read, fault)) return nullptr;
    *fresh = true;
    MatrixFileContent& slot = k.matrices[path];
    slot = std::move(read);
    return &slot;
}

const std::vector<BackgroundRow>* KeptBackground(const std::string& path, int seqCount,
                                                 const int* seqLengths, ReadFault* fault) {
    Kept& k = Store();
    if (k.on) {
        const auto found = k.background.find(path);
        if (found != k.background.end()) return &found->second.rows;
    }
    if (StandardInputTaken(path, 2)) {
        *fault = ReadFault{0, kStandardInputTaken};
        return nullptr;
    }
    Kept::Background read;
    if (!ReadBackgroundFile(
            path, seqCount, seqLengths, [&](const BackgroundRow& row) { read.rows.push_back(row); },
            fault, &read.checksum)) {
        return nullptr;
    }
    Kept::Background& slot = k.background[path];
    slot = std::move(read);
    return &slot.rows;
}

// Looks in the maps whatever the keeping switch: sequences first, then matrices, then background.
// The first kind that holds the path gives the checksum.
bool KeptChecksum(const std::string& path, std::uint64_t* sum) {
    const Kept& k = Store();
    if (const auto f = k.fasta.find(path); f != k.fasta.end()) {
        *sum = f->second.checksum;
        return true;
    }
    if (const auto m = k.matrices.find(path); m != k.matrices.end()) {
        *sum = m->second.checksum;
        return true;
    }
    if (const auto b = k.background.find(path); b != k.background.end()) {
        *sum = b->second.checksum;
        return true;
    }
    return false;
}

}  // namespace io
