#include "mask/RepeatMask.h"

#include <algorithm>
#include <utility>

#include "start/EnrichedWords.h"

namespace mask {

namespace {

constexpr int kWord = 8;
constexpr int kMinCopies = 4;

}  // namespace

std::vector<std::uint8_t> RepeatedWordMask(const std::string& sequence, bool bothStrands) {
    const int n = static_cast<int>(sequence.size());
    std::vector<std::uint8_t> result(n, 0);
    // (word code, start) of every counted word, sorted so that the copies of
    // one word lie together
    std::vector<std::pair<int, int>> words;
    words.reserve(n);
    int run = 0;
    int code = 0;
    const int full = (1 << (2 * kWord)) - 1;
    for (int j = 0; j < n; ++j) {
        const int b = start::LetterCode(sequence[j]);
        if (b < 0) {
            run = 0;
            continue;
        }
        code = ((code << 2) | b) & full;
        if (++run < kWord) continue;
        const int key = bothStrands ? std::min(code, start::ReverseCode(code, kWord)) : code;
        words.emplace_back(key, j - kWord + 1);
    }
    std::sort(words.begin(), words.end());
    for (std::size_t first = 0; first < words.size();) {
        std::size_t last = first;
        while (last < words.size() && words[last].first == words[first].first) ++last;
        if (last - first >= static_cast<std::size_t>(kMinCopies) &&
            !start::IsLowComplexityWord(start::CodeWord(words[first].first, kWord))) {
            // the copies (in order of their starts) of every run of
            // kMinCopies that lies within kRepeatSpan
            std::size_t maskedUpTo = first;  // copies before it are masked
            for (std::size_t i = first; i + kMinCopies <= last; ++i) {
                const std::size_t j = i + kMinCopies - 1;
                if (words[j].second - words[i].second > kRepeatSpan) continue;
                for (std::size_t c = std::max(i, maskedUpTo); c <= j; ++c) {
                    const int p = words[c].second;
                    const int from = std::max(0, p - kRepeatMargin);
                    const int to = std::min(n, p + kWord + kRepeatMargin);
                    for (int q = from; q < to; ++q) result[q] = 1;
                }
                maskedUpTo = j + 1;
            }
        }
        first = last;
    }
    return result;
}

}  // namespace mask
