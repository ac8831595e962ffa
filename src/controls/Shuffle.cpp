#include "controls/Shuffle.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace controls {

namespace {

// Code of an upper-case A, C, G, T (0..3), or -1 for any other byte.
constexpr int LetterCode(char c) {
    return c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : c == 'T' ? 3 : -1;
}

constexpr char kLetters[] = "ACGT";

// Shuffles the letters [from, to) of text in place (k = 1: any order).
void ShuffleLetters(std::string& text, std::size_t from, std::size_t to, ControlRandom& random) {
    for (std::size_t i = to - from; i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(random.Below(i));
        std::swap(text[from + i - 1], text[from + j]);
    }
}

// Shuffles the stretch [from, to) of A, C, G, T keeping its k-letter words
// (k >= 2): the edges of the word graph are the k-letter words, from the
// vertex of their first k-1 letters to that of their last k-1 letters.
void ShuffleStretch(std::string& text, std::size_t from, std::size_t to, int k,
                    ControlRandom& random) {
    const std::size_t length = to - from;
    const int vertexCount = 1 << (2 * (k - 1));
    const int vertexMask = vertexCount - 1;
    const std::size_t edgeCount = length - static_cast<std::size_t>(k) + 1;
    auto vertexAt = [&](std::size_t i) {  // the (k-1)-letter word starting at from + i
        int v = 0;
        for (int j = 0; j < k - 1; ++j) v = v * 4 + LetterCode(text[from + i + j]);
        return v;
    };
    // Out-edges of each vertex, as the letter each adds, grouped by vertex.
    std::vector<std::size_t> first(vertexCount + 1, 0);
    std::vector<int> sources(edgeCount);
    int v = vertexAt(0);
    const int start = v;
    for (std::size_t e = 0; e < edgeCount; ++e) {
        sources[e] = v;
        ++first[v + 1];
        v = ((v << 2) | LetterCode(text[from + e + k - 1])) & vertexMask;
    }
    const int last = v;
    for (int u = 0; u < vertexCount; ++u) first[u + 1] += first[u];
    std::vector<char> added(edgeCount);
    std::vector<std::size_t> fill(first.begin(), first.end() - 1);
    for (std::size_t e = 0; e < edgeCount; ++e) {
        added[fill[sources[e]]++] = static_cast<char>(LetterCode(text[from + e + k - 1]));
    }
    auto degree = [&](int u) { return first[u + 1] - first[u]; };
    auto target = [&](int u, std::size_t edge) { return ((u << 2) | added[edge]) & vertexMask; };

    // A random spanning tree of last exits towards the last vertex (Wilson's
    // algorithm: random walks whose loops are erased by overwriting).
    std::vector<char> inTree(vertexCount, 0);
    std::vector<std::size_t> exitEdge(vertexCount, 0);
    inTree[last] = 1;
    for (int u = 0; u < vertexCount; ++u) {
        if (degree(u) == 0) continue;
        int walk = u;
        while (!inTree[walk]) {
            exitEdge[walk] = first[walk] + static_cast<std::size_t>(random.Below(degree(walk)));
            walk = target(walk, exitEdge[walk]);
        }
        walk = u;
        while (!inTree[walk]) {
            inTree[walk] = 1;
            walk = target(walk, exitEdge[walk]);
        }
    }
    // Each vertex leaves by its other edges in random order, then by its last exit.
    for (int u = 0; u < vertexCount; ++u) {
        std::size_t n = degree(u);
        if (n == 0) continue;
        if (u != last) {
            std::swap(added[exitEdge[u]], added[first[u + 1] - 1]);
            --n;
        }
        for (std::size_t i = n; i > 1; --i) {
            const std::size_t j = static_cast<std::size_t>(random.Below(i));
            std::swap(added[first[u] + i - 1], added[first[u] + j]);
        }
    }
    // The walk: the first k-1 letters stay, every edge adds one letter.
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    int at = start;
    for (std::size_t i = k - 1; i < length; ++i) {
        const std::size_t edge = next[at]++;
        text[from + i] = kLetters[static_cast<int>(added[edge])];
        at = target(at, edge);
    }
}

}  // namespace

std::string ShuffleKeepingWords(const std::string& sequence, int k, ControlRandom& random) {
    std::string copy = sequence;
    std::size_t i = 0;
    while (i < copy.size()) {
        if (LetterCode(copy[i]) < 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < copy.size() && LetterCode(copy[end]) >= 0) ++end;
        if (k == 1) {
            ShuffleLetters(copy, i, end, random);
        } else if (end - i > static_cast<std::size_t>(k)) {
            ShuffleStretch(copy, i, end, k, random);
        }
        i = end;
    }
    return copy;
}

}  // namespace controls
