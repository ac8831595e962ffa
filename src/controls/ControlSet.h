// The control sequences a run's motifs are judged against: the user's own
// background regions (--control FILE), or shuffled copies of the input that
// keep each sequence's short-word composition. Either way they come as
// groups of sequences, each group shaped like the whole input, so that one
// group can stand in for the input when the statistics are calibrated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace controls {

struct ControlSettings {
    int wordLength = 2;                 // k of the shuffle: the k-letter words each copy keeps
    std::uint64_t seed = 0;             // the run's seed (-S), seeding the controls' own generator
    long long targetLetters = 2000000;  // letters the shuffled copies aim at in all
    int minCopies = 3;                  // copies of each sequence at least (and so groups)
    int maxCopies = 100;                // copies of each sequence at most
};

// Copies of each input sequence (and so groups of shuffled controls): enough
// for targetLetters in all, clamped to [minCopies, maxCopies].
int ShuffledCopies(long long inputLetters, const ControlSettings& settings);

class ControlSet {
  public:
    // Shuffled copies of the input: group g (0 <= g < copies) holds copy g of
    // every input sequence, in input order. The input must outlive the set.
    static ControlSet Shuffled(const std::vector<std::string>& input, int copies,
                               const ControlSettings& settings);
    // The sequences of a control file, dealt into groups of about the input's
    // number of letters (at least one group) after a shuffle of their order
    // drawn from the seed, so that each group is a random sample of the file.
    static ControlSet FromFile(std::vector<std::string> sequences, long long inputLetters,
                               const ControlSettings& settings);

    bool shuffled() const { return fromInput != nullptr; }
    const ControlSettings& controlSettings() const { return settings; }
    int groupCount() const { return groups; }
    // Letters of all groups.
    long long letterCount() const { return letters; }
    // The sequences of group g, made (shuffled) afresh on every call.
    std::vector<std::string> Group(int g) const;

  private:
    const std::vector<std::string>* fromInput = nullptr;
    std::vector<std::string> fileSequences;
    std::vector<std::vector<int>> fileGroups;  // indices into fileSequences
    ControlSettings settings;
    int groups = 0;
    long long letters = 0;
};

// What a control file holds, checked before any run: false with a one-line
// reason when the file cannot be read, is empty, holds no sequence, no
// letter A, C, G or T, or is written in another alphabet (more than a tenth of its
// letters are not nucleotide codes, as in a protein file). keepCase keeps
// lower-case letters (soft-masked) as they are.
bool ReadControlFile(const std::string& path, bool keepCase, std::vector<std::string>* sequences,
                     std::string* error);

}  // namespace controls
