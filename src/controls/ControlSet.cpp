/*
 * Builds the control groups a run is judged against and reads the control file. Shuffled sets hold
 * only a pointer to the input and make each group afresh in Group from per-sequence streams. File
 * sets shuffle the order of their sequences once with a seeded stream and deal them into groups by
 * index. ReadControlFile checks a file's letters before its sequences are handed over.
 */
#include "controls/ControlSet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "controls/ControlRandom.h"
#include "controls/Shuffle.h"
#include "io/FastaFile.h"
#include "io/KeptInputs.h"

namespace controls {

namespace {

// Stream number of the file controls' order (apart from every sequence's copies).
constexpr std::uint64_t kFileOrderStream = ~std::uint64_t{0};

}  // namespace

int ShuffledCopies(long long inputLetters, const ControlSettings& settings) {
    long long copies = settings.maxCopies;
    // A ceiling division: 150000 input letters and a target of 2000000 give 14 copies. With no
    // input letters, maxCopies is used; either way the result is clamped to [minCopies,
    // maxCopies].
    if (inputLetters > 0) copies = (settings.targetLetters + inputLetters - 1) / inputLetters;
    return static_cast<int>(
        std::min<long long>(settings.maxCopies, std::max<long long>(settings.minCopies, copies)));
}

ControlSet ControlSet::Shuffled(const std::vector<std::string>& input, int copies,
                                const ControlSettings& settings) {
    ControlSet set;
    set.fromInput = &input;
    set.settings = settings;
    set.groups = copies;
    // Counts the letters of all copies, so sequences of 100 and 50 letters with 3 copies give 450;
    // nothing is shuffled here.
    for (const std::string& s : input) set.letters += static_cast<long long>(s.size()) * copies;
    return set;
}

ControlSet ControlSet::FromFile(std::vector<std::string> sequences, long long inputLetters,
                                const ControlSettings& settings) {
    ControlSet set;
    set.settings = settings;
    set.fileSequences = std::move(sequences);
    std::vector<int> order(set.fileSequences.size());
    std::iota(order.begin(), order.end(), 0);
    // A Fisher–Yates shuffle on a stream of its own, so the same seed always gives the same order.
    ControlRandom random(settings.seed, kFileOrderStream, 0);
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<std::size_t>(random.Below(i))]);
    for (const std::string& s : set.fileSequences) set.letters += static_cast<long long>(s.size());
    // Whole multiples of the input's size, at least one: 1000000 file letters against 300000 input
    // letters give 3 groups.
    const long long groups =
        inputLetters > 0 ? std::max<long long>(1, set.letters / inputLetters) : 1;
    // Capped by the number of sequences, so no group is left empty, and by 1000; the max below
    // keeps one group when the file held no sequence.
    set.groups =
        static_cast<int>(std::min<long long>({groups, static_cast<long long>(order.size()), 1000}));
    set.groups = std::max(set.groups, 1);
    set.fileGroups.assign(set.groups, std::vector<int>());
    // Dealt in turn, so every group gets about the same number of letters.
    for (std::size_t i = 0; i < order.size(); ++i)
        set.fileGroups[i % set.groups].push_back(order[i]);
    return set;
}

std::vector<std::string> ControlSet::Group(int g) const {
    std::vector<std::string> group;
    if (fromInput) {
        const std::vector<std::string>& input = *fromInput;
        group.reserve(input.size());
        for (std::size_t s = 0; s < input.size(); ++s) {
            // Each (sequence, group) pair seeds its own stream, so group g comes out the same on
            // every call, whatever the order of the calls.
            ControlRandom random(settings.seed, s, static_cast<std::uint64_t>(g));
            group.push_back(ShuffleKeepingWords(input[s], settings.wordLength, random));
        }
        return group;
    }
    // g must lie in [0, groupCount()); it is not checked.
    for (const int i : fileGroups[g]) group.push_back(fileSequences[i]);
    return group;
}

bool ReadControlFile(const std::string& path, bool keepCase, std::vector<std::string>* sequences,
                     std::string* error) {
    std::error_code code;
    // An empty regular file is reported as empty before any read is tried.
    if (std::filesystem::is_regular_file(path, code) &&
        std::filesystem::file_size(path, code) == 0 && !code) {
        *error = "is empty";
        return false;
    }
    std::string reason;
    io::FastaReadSettings how;
    // Lower-case letters survive the read and are folded only below, when keepCase is false.
    how.keepCase = true;  // as every reader of an input asks for it; upper-cased below
    bool fresh = false;
    const io::FastaRecords* kept = io::KeptFasta(path, how, &reason, &fresh);
    if (!kept) {
        *error = "cannot be read: " + reason;
        return false;
    }
    const io::FastaRecords& records = *kept;
    if (records.seqs.empty()) {
        *error = "holds no sequence";
        return false;
    }
    long long nucleotides = 0, bases = 0, letters = 0;
    for (const std::string& s : records.seqs) {
        for (const char c : s) {
            // The letters are counted upper-cased, so soft-masked bases count as A, C, G or T.
            const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ++letters;
            if (u == 'A' || u == 'C' || u == 'G' || u == 'T') ++bases;
            if (std::strchr("ACGTUNRYSWKMBDHV", u)) ++nucleotides;
        }
    }
    if (letters == 0) {
        *error = "holds no letters (its sequences are empty)";
        return false;
    }
    // Integer tenths: of 1000 letters, 100 non-codes pass and 101 are rejected.
    if (letters - nucleotides > letters / 10) {
        *error = "is not DNA: " + std::to_string(letters - nucleotides) + " of its " +
                 std::to_string(letters) + " letters are no nucleotide code (another alphabet?)";
        return false;
    }
    // A file of nucleotide codes only, such as all N, passes the check above but fails here.
    if (bases == 0) {
        *error = "holds no letter A, C, G or T";
        return false;
    }
    *sequences = records.seqs;
    if (!keepCase) {
        for (std::string& s : *sequences) {
            for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return true;
}

}  // namespace controls
