/*
 * Saves and restores the state of a sampling run in one checkpoint file, and trims the results
 * files back to the lengths they had when it was written. The file holds the magic, the format
 * version, the header, the sampler state when there is one, and then an FNV-1a checksum of every
 * byte before it. It is written to a temporary file and renamed over the old one. Writer and
 * Reader take the same field lists, HeaderFields and StateFields, so both sides read and write the
 * fields in one order. CheckpointControl needs BeginRun before each run's Start; Start restores a
 * loaded state and replays the generator, Continue saves on a stop signal or on a timer, and
 * BeforeResults and SaveBetweenRuns save at the ends of runs.
 */
#include "app/Checkpoint.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#include "app/OutputFolder.h"
#include "app/RunDriver.h"
#include "core/FaultPoints.h"
#include "core/Messages.h"
#include "core/Random.h"
#include "export/RunSummary.h"
#include "files/WholeFiles.h"
#include "parallel/StopSignals.h"
#include "settings/CommandLine.h"

namespace {

// Parse compares the first bytes of a file with these bytes and rejects the file as not a
// checkpoint when they differ.
constexpr char kMagic[8] = {'T', 'S', 'L', 'C', 'K', 'P', 'T', '\n'};
// The starting hash that Writer, Reader and FileChecksum all begin from, so the checksums they
// compute can be compared with each other.
constexpr std::uint64_t kFnvStart = 1469598103934665603ULL;
// A replay looks for a stop signal once per this many draws (plus one).
constexpr unsigned long long kReplayCheckEvery = (1ULL << 20) - 1;

// FNV-1a: each byte is xored in and then multiplied by the prime. Hashing "ab" from h gives the
// same value as hashing "b" from Fnv(h, "a"), so Writer and Reader can hash call by call and still
// get the checksum of the whole byte stream.
std::uint64_t Fnv(std::uint64_t h, const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

// Only differences between two values are used. The steady clock keeps a change of the system
// clock from forcing a save early or putting one off.
double NowSeconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// A run's array as the writer takes it, without a copy.
template <typename T>
struct Span {
    // Not owned: it points into the run's arrays, so it must not outlive them.
    const T* data = nullptr;
    std::size_t size = 0;
};

// Values written in the machine's byte order (a checkpoint is continued on
// the machine that wrote it) through the stdio buffer, with the checksum of
// every byte so far.
class Writer {
  public:
    explicit Writer(std::FILE* file) : file(file) {}
    void Bytes(const void* data, std::size_t n) {
        // An empty array may have a null data pointer, so no bytes means no hash and no fwrite.
        if (n == 0) return;
        hash = Fnv(hash, static_cast<const char*>(data), n);
        // After a short write, ok stays false and later writes are skipped. WriteAtomically looks
        // at ok only once the whole body has been passed in.
        if (ok && std::fwrite(data, 1, n, file) != n) ok = false;
    }
    template <typename T>
    void Put(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Put(const std::string& s) {
        // A string is an 8-byte length followed by its bytes, with no terminator.
        // Reader::Get(std::string*) reads back exactly this form.
        Put<std::uint64_t>(s.size());
        Bytes(s.data(), s.size());
    }
    template <typename T>
    void PutArray(const T* v, std::size_t n) {
        // The count is in elements, not bytes. The reader checks it against the bytes left divided
        // by sizeof(T).
        Put<std::uint64_t>(n);
        Bytes(v, n * sizeof(T));
    }
    template <typename T>
    void PutVector(const std::vector<T>& v) {
        PutArray(v.data(), v.size());
    }

    // The operations of the field lists below.
    template <typename T>
    void Value(const T& v) {
        Put(v);
    }
    // One byte, so the layout does not depend on sizeof(bool).
    void Flag(bool v) { Put<std::uint8_t>(v ? 1 : 0); }
    void Text(const std::string& s) { Put(s); }
    // Only the letters up to the first null byte are written, as CStr gives them.
    void Text(const CString& s) { Put(std::string(s.CStr())); }
    template <typename T>
    void Array(const Span<T>& v) {
        PutArray(v.data, v.size);
    }
    template <typename T>
    void Array(const std::vector<T>& v) {
        PutVector(v);
    }
    template <typename T>
    void Rows(const std::vector<Span<T>>& rows, int) {
        for (const Span<T>& row : rows) Array(row);
    }
    template <typename T, typename Fn>
    void List(const std::vector<T>& items, std::uint64_t, Fn fields) {
        Put<std::uint64_t>(items.size());
        for (const T& item : items) fields(item);
    }
    template <typename Fn>
    void Sites(const SiteLists* lists, int K, int S, Fn fields) {
        // Each motif's site list in each sequence is written as a count and then its sites. The
        // count is found with std::distance because the lists are singly linked.
        for (int k = 0; k < K; ++k) {
            for (int s = 0; s < S; ++s) {
                const SiteList& list = (*lists)[k][s];
                Put<std::uint64_t>(std::distance(list.begin(), list.end()));
                for (const SITEINFO& site : list) fields(site);
            }
        }
    }
    // The writer's counts come from the run itself, so there is nothing to check.
    bool Shape(int, int) { return true; }

    std::FILE* file;
    std::uint64_t hash = kFnvStart;
    bool ok = true;
};

// Reads what Writer wrote from a file of known size, keeping the checksum of
// the bytes read; any read past the body or any size beyond the bytes left
// makes it fail and stay failed.
class Reader {
  public:
    // left starts as the size of the body, so it also bounds every count read before any memory is
    // allocated for it.
    Reader(std::FILE* file, std::uint64_t size) : file(file), left(size) {}
    bool Bytes(void* data, std::uint64_t n) {
        // A read past the body fails. `return ok = false` both marks the reader as failed and
        // returns false.
        if (!ok || n > left) return ok = false;
        if (n == 0) return true;
        // Only bytes that were actually read go into the hash.
        if (std::fread(data, 1, n, file) != n) return ok = false;
        hash = Fnv(hash, static_cast<const char*>(data), n);
        left -= n;
        return true;
    }
    template <typename T>
    bool Get(T* v) {
        return Bytes(v, sizeof(T));
    }
    bool Get(std::string* s) {
        std::uint64_t n = 0;
        // The length is checked against the bytes left before resize, so a damaged length fails
        // the read instead of asking for a huge allocation.
        if (!Get(&n) || n > left) return ok = false;
        s->resize(n);
        return Bytes(&(*s)[0], n);
    }
    template <typename T>
    bool GetVector(std::vector<T>* v) {
        std::uint64_t n = 0;
        // Dividing left by sizeof(T) instead of multiplying n avoids overflow. With 80 bytes left,
        // a vector of double can hold at most 10 elements.
        if (!Get(&n) || n > left / sizeof(T)) return ok = false;
        v->resize(n);
        return Bytes(v->data(), n * sizeof(T));
    }

    // The operations of the field lists below; a count beyond what the
    // bytes left can hold fails the read.
    template <typename T>
    void Value(T& v) {
        Get(&v);
    }
    void Flag(bool& v) {
        std::uint8_t byte = 0;
        // When Get fails, byte stays 0 and the flag reads false. ok is false by then, so Parse
        // rejects the file anyway.
        Get(&byte);
        v = byte != 0;
    }
    void Text(std::string& s) { Get(&s); }
    template <typename T>
    void Array(std::vector<T>& v) {
        GetVector(&v);
    }
    template <typename T>
    void Rows(std::vector<std::vector<T>>& rows, int count) {
        // The row count is given (K or S), and each row carries its own element count.
        rows.resize(count);
        for (auto& row : rows) GetVector(&row);
    }
    // At most maxCount items (kByBytes: at most one per 8 bytes left).
    template <typename T, typename Fn>
    void List(std::vector<T>& items, std::uint64_t maxCount, Fn fields) {
        std::uint64_t n = 0;
        // Every word has at least its 8-byte length, so with kByBytes a count above left / 8
        // cannot be right. With 40 bytes left, at most 5 words are accepted.
        if (!Get(&n) || n > (maxCount == kByBytes ? left / 8 : maxCount)) {
            ok = false;
            return;
        }
        items.resize(n);
        for (T& item : items) fields(item);
    }
    template <typename Fn>
    void Sites(std::vector<std::vector<std::vector<CheckpointSite>>>& lists, int K, int S,
               Fn fields) {
        // Each list's count is bounded by one site per 16 bytes left. A count above that fails the
        // read and stops it.
        lists.assign(K, std::vector<std::vector<CheckpointSite>>(S));
        for (auto& perSeq : lists) {
            for (auto& list : perSeq) {
                std::uint64_t n = 0;
                if (!Get(&n) || n > left / 16) {
                    ok = false;
                    return;
                }
                list.resize(n);
                for (CheckpointSite& site : list) fields(site);
            }
        }
    }
    // Every motif and sequence holds two site lists, each with an 8-byte count.
    bool Shape(int K, int S) {
        // The 16 bytes for each motif and sequence pair are the two 8-byte list counts. K must be
        // at least 1. All this is checked before Rows and Sites size any vectors from K and S.
        if (!ok || K < 1 || S < 0 ||
            static_cast<std::uint64_t>(K) * static_cast<std::uint64_t>(S) > left / 16 ||
            static_cast<std::uint64_t>(K) > left / 8 || static_cast<std::uint64_t>(S) > left / 8)
            ok = false;
        return ok;
    }

    // All bits set: a value no real count limit uses, so List can tell this mode apart.
    static constexpr std::uint64_t kByBytes = ~0ULL;
    std::FILE* file;
    std::uint64_t left;
    std::uint64_t hash = kFnvStart;
    bool ok = true;
};

// The letters of a site as the run holds them and as read back.
const CString& Letters(const SITEINFO& site) {
    // These two overloads let one site lambda reach the letters of a run's SITEINFO and of a
    // CheckpointSite alike.
    return site.site;
}
std::string& Letters(CheckpointSite& site) {
    return site.letters;
}

// The fields after the format version, in the file's order: one list for
// writing (Writer, from the run) and reading (Reader, into CheckpointData).
template <typename Io, typename Header>
void HeaderFields(Io& io, Header& d) {
    // Writing and reading both go through this one list, so reordering it changes the layout for
    // both together.
    io.Value(d.seed);
    io.Value(d.runIndex);
    io.Value(d.iteration);
    io.Value(d.draws);
    io.Flag(d.hasState);
    io.Flag(d.replacePending);
    io.Text(d.toolVersion);
    // Words are bounded by the bytes left; inputs and outputs by 16 items each.
    io.List(d.words, Reader::kByBytes, [&](auto& word) { io.Text(word); });
    io.List(d.inputs, 16, [&](auto& input) {
        io.Text(input.path);
        io.Value(input.checksum);
    });
    io.List(d.outputs, 16, [&](auto& output) {
        io.Text(output.path);
        io.Value(output.length);
    });
}

// The sampler state (with hasState): the same for writing and reading.
template <typename Io, typename State>
void StateFields(Io& io, State& d) {
    io.Value(d.motifCount);
    io.Value(d.seqCount);
    io.Value(d.moduleLength);
    io.Value(d.bestLogPost);
    io.Value(d.lastScore);
    io.Value(d.moduleStartProb);
    // When the reader's Shape fails, the fields after it are not read. ok stays false, so Parse
    // reports the file as damaged.
    if (!io.Shape(d.motifCount, d.seqCount)) return;
    const int K = d.motifCount;
    const int S = d.seqCount;
    // A generic lambda: `one` is a SITEINFO when writing and a CheckpointSite when reading.
    const auto site = [&](auto& one) {
        io.Value(one.pos);
        io.Value(one.strand);
        io.Value(one.tally);
        io.Text(Letters(one));
    };
    io.Array(d.widths);
    io.Array(d.siteTotals);
    // countMat and motifProb have K rows; moduleStarts, siteTally and moduleTally have S rows.
    io.Rows(d.countMat, K);
    io.Array(d.mixWeights);
    io.Rows(d.motifProb, K);
    io.Sites(d.curSites, K, S, site);
    io.Sites(d.bestSites, K, S, site);
    io.Rows(d.moduleStarts, S);
    io.Array(d.moduleLogRatio);
    io.Array(d.moduleMoveLogRatio);
    io.Array(d.widthTally);
    io.Rows(d.siteTally, S);
    io.Rows(d.moduleTally, S);
    // The trace arrays follow whether or not hasTrace is set. Without a trace they are empty
    // arrays, written as a zero count.
    io.Flag(d.hasTrace);
    io.Array(d.traceLogPosterior);
    io.Array(d.traceWidthMoves);
}

// The layout: magic, format version, seed, run number, iteration, draws,
// whether a sampler state follows, whether an earlier run's files are still
// to be replaced, then the fields in the order below, then the checksum of
// all bytes before it. The first fields lie at fixed offsets.
bool Parse(std::FILE* file, std::uint64_t size, CheckpointData* d, std::string* error) {
    char magic[sizeof kMagic];
    // The smallest file accepted holds the magic, a 4-byte field and the 8-byte checksum.
    if (size < sizeof kMagic + 4 + 8 || std::fread(magic, 1, sizeof magic, file) != sizeof magic ||
        std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        *error = "not a checkpoint file";
        return false;
    }
    // The body excludes the magic and the trailing checksum, so left reaching exactly zero means
    // every body byte was consumed.
    Reader r(file, size - sizeof kMagic - 8);
    // The writer hashed the magic as well, so the reader's hash starts past it.
    r.hash = Fnv(kFnvStart, kMagic, sizeof kMagic);
    r.Get(&d->formatVersion);
    if (!r.ok || d->formatVersion != kCheckpointFormat) {
        *error = "checkpoint format version " + std::to_string(d->formatVersion) +
                 ", this build reads version " + std::to_string(kCheckpointFormat);
        // Only an older format gets advice on what to do. A newer format, or a file too short to
        // hold a version, gets only the version message.
        if (r.ok && d->formatVersion < kCheckpointFormat)
            *error += ": finish that run with the build that wrote it, or start it again";
        return false;
    }
    const std::string damaged = "the file is damaged";
    HeaderFields(r, *d);
    if (r.ok && d->hasState) StateFields(r, *d);
    std::uint64_t stored = 0;
    // The stored checksum is read past the Reader, so it is not part of the hash it is compared
    // with.
    const bool tail = std::fread(&stored, 1, 8, file) == 8;
    // r.left != 0 rejects a file with bytes left over after a body that parsed correctly.
    if (!r.ok || r.left != 0 || !tail || stored != r.hash) {
        *error = damaged + " (its checksum or layout differs)";
        return false;
    }
    return true;
}

// Rebuilds each singly linked list in file order by inserting after the last node. K and S come
// from Fits, which has checked them.
void RestoreSites(const std::vector<std::vector<std::vector<CheckpointSite>>>& in, SiteLists& lists,
                  int K, int S) {
    for (int k = 0; k < K; ++k) {
        for (int s = 0; s < S; ++s) {
            SiteList& list = lists[k][s];
            list.clear();
            auto tail = list.before_begin();
            for (const CheckpointSite& site : in[k][s]) {
                SITEINFO node;
                node.pos = site.pos;
                node.strand = site.strand;
                node.tally = site.tally;
                node.site = site.letters.c_str();
                tail = list.insert_after(tail, std::move(node));
            }
        }
    }
}

// Every site must lie wholly inside its sequence on strand 0 or 1. With n = 100 and 8 letters, pos
// may run from 0 to 92.
bool SitesFit(const std::vector<std::vector<std::vector<CheckpointSite>>>& lists,
              const CGibbsDP& g) {
    for (const auto& perSeq : lists) {
        for (int s = 0; s < g.inputs.seqCount; ++s) {
            const int n = g.inputs.seqs[s].GetLength();
            for (const CheckpointSite& site : perSeq[s]) {
                const int w = static_cast<int>(site.letters.size());
                if (site.pos < 0 || w < 1 || site.pos > n - w ||
                    (site.strand != 0 && site.strand != 1))
                    return false;
            }
        }
    }
    return true;
}

// Whether the loaded state has the shape of this run's.
bool Fits(const CheckpointData& d, const CGibbsDP& g) {
    // These checks let Start copy and index every array without going out of bounds. Any mismatch
    // means the checkpoint was made with another input or other options.
    const int K = g.settings.motifCount;
    const int S = g.inputs.seqCount;
    if (d.motifCount != K || d.seqCount != S) return false;
    if (d.iteration < 0 || d.iteration > g.settings.maxIter) return false;
    if (d.moduleLength < 1) return false;
    if (d.widths.size() != static_cast<std::size_t>(K) ||
        d.siteTotals.size() != static_cast<std::size_t>(K) + 1 ||
        d.mixWeights.size() != static_cast<std::size_t>(K) + 1 ||
        d.widthTally.size() != static_cast<std::size_t>(K) * kWidthBins ||
        d.moduleLogRatio.size() != static_cast<std::size_t>(S) ||
        d.moduleMoveLogRatio.size() != static_cast<std::size_t>(S))
        return false;
    for (int k = 0; k < K; ++k) {
        const int w = d.widths[k];
        // The width must stay below kWidthBins because widthTally holds kWidthBins entries per
        // motif.
        if (w < 1 || w >= kWidthBins || d.countMat[k].size() != static_cast<std::size_t>(w) * 4 ||
            d.motifProb[k].size() != static_cast<std::size_t>(w) * 4)
            return false;
    }
    for (int s = 0; s < S; ++s) {
        const std::size_t n = g.inputs.seqLengths[s];
        // siteTally holds n x 2 x K entries per sequence and moduleTally holds n, the same sizes
        // ViewOf writes.
        if (d.siteTally[s].size() != n * 2 * K || d.moduleTally[s].size() != n) return false;
        for (int start : d.moduleStarts[s]) {
            // Module starts are accepted anywhere from -n to n.
            if (start < -static_cast<long long>(n) || start > static_cast<long long>(n))
                return false;
        }
    }
    return SitesFit(d.curSites, g) && SitesFit(d.bestSites, g);
}

}  // namespace

// Bounds how many draws `iterations` iterations can make, so a damaged draw count is rejected
// before it is replayed. Example: with 10 iterations, K = 2, S = 3 and L = 1000, perIteration = 16
// x 1004 + 256 x 3 = 16832, there are 11 rounds, setUp = 2 + 3 x 3 = 11, and the bound is 185163.
unsigned long long DrawBound(int iterations, int motifCount, int seqCount, long long totalLength) {
    // Set-up: a width per motif, a module start and a site per motif in each
    // sequence. An iteration: at most one draw per letter for the modules and
    // one for the sites (modules do not overlap), at most five per letter for
    // the parameters drawn with -P (gamma variates of counts that add up to
    // the letters), a few per motif for the width and phase moves and two for
    // the module length. Twice that, per iteration and once more.
    const unsigned long long K = static_cast<unsigned long long>(std::max(motifCount, 0));
    const unsigned long long S = static_cast<unsigned long long>(std::max(seqCount, 0));
    const unsigned long long L = static_cast<unsigned long long>(std::max(totalLength, 0LL));
    const unsigned long long perIteration = 16 * (L + S + 1) + 256 * (K + 1);
    const unsigned long long rounds = static_cast<unsigned long long>(std::max(iterations, 0)) + 1;
    const unsigned long long setUp = K + S * (K + 1);
    // On overflow the bound is ULLONG_MAX, so no draw count is rejected.
    if (perIteration > (ULLONG_MAX - setUp) / rounds) return ULLONG_MAX;
    return setUp + rounds * perIteration;
}

namespace {

// The line each run's results begin with: the banner of the results file,
// the separator of the module probabilities.
std::string ResultsStart(std::size_t output) {
    // Output 0 is the results file, which begins with the banner. The others begin with the module
    // probabilities separator. Which marker applies depends only on an output's position in the
    // list.
    return output == 0 ? std::string(kBanner) + "\n" : std::string("\n**********\n");
}

// Whether the bytes of file from offset `from` on begin with marker (or,
// when fewer, with its beginning) and hold it nowhere else.
bool OneRunFrom(std::FILE* file, std::uint64_t from, const std::string& marker) {
    // fseeko takes an off_t offset, so offsets beyond the range of a long can be reached.
    if (fseeko(file, static_cast<off_t>(from), SEEK_SET) != 0) return false;
    std::vector<char> buffer(1 << 20);
    std::string carry;  // the last bytes before a piece: shorter than a marker
    bool first = true;
    int found = 0;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        // carry holds the last marker.size() - 1 bytes of the previous piece, so a marker split
        // across two reads is still found. Being shorter than the marker, it cannot hold a whole
        // one that would be counted twice.
        const std::string text = carry + std::string(buffer.data(), n);
        // The first piece must begin with the marker or, when the file has fewer bytes, with the
        // marker's beginning.
        if (first &&
            text.compare(0, marker.size(), marker, 0, std::min(marker.size(), text.size())) != 0)
            return false;
        first = false;
        for (std::size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + 1))
            ++found;
        carry = text.substr(text.size() - std::min(text.size(), marker.size() - 1));
    }
    // Zero markers found is also accepted: the tail may be only the cut-off start of one.
    return !std::ferror(file) && found <= 1;
}

}  // namespace

// Each results file recorded in the checkpoint must be at least as long as it was then, and any
// bytes beyond that must be one run's. Those bytes are then cut off. The first output that cannot
// be handled stops the loop with an error; outputs before it may already be cut back.
bool CutBackResults(const std::string& path, const CheckpointData& data, std::string* error) {
    for (std::size_t i = 0; i < data.outputs.size(); ++i) {
        const CheckpointOutput& output = data.outputs[i];
        files::Mark now;
        if (!files::MarkOf(output.path, &now, error)) {
            *error = output.path + ": " + *error;
            return false;
        }
        const std::uint64_t length = static_cast<std::uint64_t>(now.length);
        if (length == output.length) continue;
        // A shorter file cannot be brought back to the recorded state.
        if (length < output.length) {
            *error = "results file " + output.path + " holds " + std::to_string(length) +
                     " bytes, fewer than the " + std::to_string(output.length) +
                     " it held when the checkpoint was written";
            return false;
        }
        std::FILE* file = std::fopen(output.path.c_str(), "rb");
        const bool oneRun = file && OneRunFrom(file, output.length, ResultsStart(i));
        if (file) std::fclose(file);
        if (!oneRun) {
            *error = "results file " + output.path +
                     " changed after the checkpoint was written (its bytes beyond the " +
                     std::to_string(output.length) + " it held then are not one run's)";
            return false;
        }
        // The results file is cut back to the length recorded in the checkpoint.
        files::Mark back{output.path, true, static_cast<long long>(output.length)};
        const std::string problem = files::CutBack(back);
        if (!problem.empty()) {
            *error = "cannot cut back results file " + output.path + ": " + problem;
            return false;
        }
        msg::Note(
            "Checkpoint %s: results file %s cut back from %llu to %llu bytes, the "
            "length it had then (the part after it is written again)\n",
            path.c_str(), output.path.c_str(), static_cast<unsigned long long>(length),
            static_cast<unsigned long long>(output.length));
    }
    return true;
}

bool FileChecksum(const std::string& path, std::uint64_t* sum) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // An empty file gives kFnvStart. On a read error the function returns false, but *sum still
    // receives the hash of the bytes read so far.
    std::uint64_t h = kFnvStart;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) h = Fnv(h, buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    *sum = h;
    return ok;
}

bool LoadCheckpoint(const std::string& path, CheckpointData* data, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    std::uint64_t size = 0;
    // When the size cannot be found it stays 0, and Parse then rejects the file as not a
    // checkpoint.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    std::rewind(file);
    const bool ok = Parse(file, size, data, error);
    std::fclose(file);
    return ok;
}

namespace {

// Writes the magic, the body and the checksum to a temporary file beside
// path, syncs it and renames it over path.
bool WriteAtomically(const std::string& path, const std::function<void(Writer&)>& body,
                     std::string* error) {
    // Writing beside path and renaming over it keeps the old checkpoint whole until the new one is
    // complete.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        *error = temporary + ": " + std::strerror(errno);
        return false;
    }
    Writer w(file);
    w.Bytes(kMagic, sizeof kMagic);
    body(w);
    // The sum is taken before it is written, because Put hashes the bytes it writes too.
    const std::uint64_t sum = w.hash;
    w.Put(sum);
    // A short fwrite may leave errno at 0, so EIO stands in for it.
    int fault = w.ok ? 0 : (errno ? errno : EIO);
    if (fault == 0 && std::fflush(file) != 0) fault = errno;
    // fsync comes before rename, so the renamed file's bytes are on disk.
    if (fault == 0 && ::fsync(fileno(file)) != 0) fault = errno;
    // fclose is called even after a fault, so the FILE is always released.
    if (std::fclose(file) != 0 && fault == 0) fault = errno;
    if (fault == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) fault = errno;
    if (fault != 0) {
        // On any fault the temporary file is removed and the checkpoint at path stays as it was.
        std::remove(temporary.c_str());
        *error = path + ": " + std::strerror(fault);
        return false;
    }
    return true;
}

// The sampler state of a run as StateFields writes it: the run's own arrays,
// with the trace of trace (or an empty one).
struct StateView {
    // Every Span here points into the run, so a StateView is used only inside the Save that builds
    // it.
    int motifCount = 0;
    int seqCount = 0;
    int moduleLength = 0;
    double bestLogPost = 0.0;
    double lastScore = 0.0;
    double moduleStartProb = 0.0;
    Span<int> widths, siteTotals;
    std::vector<Span<int>> countMat;
    Span<double> mixWeights;
    std::vector<Span<double>> motifProb;
    const SiteLists* curSites = nullptr;
    const SiteLists* bestSites = nullptr;
    std::vector<Span<int>> moduleStarts;
    std::vector<double> moduleLogRatio, moduleMoveLogRatio;
    Span<int> widthTally;
    std::vector<Span<int>> siteTally, moduleTally;
    bool hasTrace = false;
    Span<double> traceLogPosterior;
    Span<int> traceWidthMoves;
};

// Builds the arrays in the sizes Fits expects: countMat rows of 4 x width, siteTally of n x 2 x K
// per sequence, and moduleTally of n.
StateView ViewOf(const SamplingRun& run, const RunSummary* trace) {
    const SamplerState& state = run.sampler.state;
    const RunWork& work = run.work;
    const Tallies& tallies = work.tallies;
    const int K = run.settings.motifCount;
    const int S = run.inputs.seqCount;
    StateView v;
    v.motifCount = K;
    v.seqCount = S;
    v.moduleLength = state.moduleLength;
    v.bestLogPost = state.bestLogPost;
    v.lastScore = work.lastScore;
    v.moduleStartProb = work.moduleStartProb;
    v.widths = {state.widths.data(), static_cast<std::size_t>(K)};
    v.siteTotals = {state.siteTotals.data(), static_cast<std::size_t>(K) + 1};
    for (int k = 0; k < K; ++k) {
        v.countMat.push_back(
            {state.countMat[k].data(), 4 * static_cast<std::size_t>(state.widths[k])});
        v.motifProb.push_back({work.motifProb[k], work.motifProb.Size(k)});
    }
    v.mixWeights = {work.mixWeights.data(), work.mixWeights.size()};
    v.curSites = &state.curSites;
    v.bestSites = &state.bestSites;
    for (int s = 0; s < S; ++s) {
        const MODULEINFO& m = state.modules[s];
        const std::size_t n = static_cast<std::size_t>(run.inputs.seqLengths[s]);
        v.moduleStarts.push_back({m.moduleStarts.data(), m.moduleStarts.size()});
        v.moduleLogRatio.push_back(m.logRatio);
        v.moduleMoveLogRatio.push_back(m.moveLogRatio);
        v.siteTally.push_back({tallies.siteTally[s].data(), n * 2 * K});
        v.moduleTally.push_back({tallies.moduleTally[s].data(), n});
    }
    v.widthTally = {tallies.widthTally.data(), tallies.widthTally.size()};
    // Without a trace, the two trace spans stay empty and are written as zero counts.
    v.hasTrace = trace != nullptr;
    if (trace) {
        v.traceLogPosterior = {trace->logPosterior.data(), trace->logPosterior.size()};
        v.traceWidthMoves = {trace->widthMoveIterations.data(), trace->widthMoveIterations.size()};
    }
    return v;
}

}  // namespace

// The interval is kept in seconds because it is compared with differences of NowSeconds.
CheckpointControl::CheckpointControl(std::string path, double minutes, long long stopAfter,
                                     std::vector<std::string> words,
                                     std::vector<CheckpointInput> inputs,
                                     std::vector<std::string> outputs, OutputFolder* folder)
    : path_(std::move(path)),
      seconds_(minutes * 60.0),
      stopAfter_(stopAfter),
      words_(std::move(words)),
      inputs_(std::move(inputs)),
      outputs_(std::move(outputs)),
      folder_(folder) {}

// Resets what belongs to one run. It must come before that run's Start; resume, when given, is
// used by that Start only.
void CheckpointControl::BeginRun(int runIndex, long long iterationsBefore, RunSummary* trace,
                                 const CheckpointData* resume) {
    runIndex_ = runIndex;
    iterationsBefore_ = iterationsBefore;
    trace_ = trace;
    resume_ = resume;
    restoredLast_ = false;
    stopSignal_ = 0;
    failed_ = false;
}

// Returns the first iteration to run: 1 for a fresh run, the saved iteration + 1 for a restored
// one, and 0 when the checkpoint does not fit or a stop signal came during the replay (failed_ or
// stopSignal_ says which).
int CheckpointControl::Start(SamplingRun& run) {
    CGibbsDP& g = run.sampler;
    RunWork& work = run.work;
    lastSave_ = NowSeconds();
    // The timer starts even without a resume, so the first timed save comes seconds_ after Start.
    if (!resume_) return 1;
    const CheckpointData& d = *resume_;
    // Cleared at once, so a second Start cannot restore the same checkpoint again.
    resume_ = nullptr;
    if (!Fits(d, g)) {
        std::fprintf(stderr, "Checkpoint %s does not fit this run's input and options\n",
                     path_.c_str());
        failed_ = true;
        return 0;
    }
    long long totalLength = 0;
    for (int s = 0; s < g.inputs.seqCount; ++s) totalLength += g.inputs.seqLengths[s];
    const unsigned long long bound =
        DrawBound(d.iteration, g.settings.motifCount, g.inputs.seqCount, totalLength);
    // Checked before the replay, so a damaged count cannot start a near-endless loop of draws.
    if (d.draws > bound) {
        std::fprintf(stderr,
                     "Checkpoint %s holds %llu random draws, more than %d iterations on this "
                     "input can make (%llu)\n",
                     path_.c_str(), d.draws, d.iteration, bound);
        failed_ = true;
        return 0;
    }
    // The generator back where it stood: seeded as the run was, then drawn
    // on; a stop signal ends the replay, leaving the checkpoint as it is.
    rng::Seed(run.setup.seed);
    // The mask tests i = 0, 1048576, 2097152 and so on. Checking once per 2^20 draws keeps the
    // signal check out of most of the loop.
    for (unsigned long long i = 0; i < d.draws; ++i) {
        if ((i & kReplayCheckEvery) == 0 && stop::Signal() != 0) {
            std::fprintf(stderr, "Stopped while restoring the state of %s; it is kept as it was\n",
                         path_.c_str());
            stopSignal_ = stop::Signal();
            return 0;
        }
        rng::Next();
    }
    const int K = g.settings.motifCount;
    const int S = g.inputs.seqCount;
    g.state.moduleLength = d.moduleLength;
    g.state.bestLogPost = d.bestLogPost;
    for (int k = 0; k < K; ++k) {
        g.state.widths[k] = d.widths[k];
        g.state.countMat[k] = d.countMat[k];
        // The buffer is resized before memcpy so it holds the width x 4 doubles that Fits checked
        // d.motifProb[k] to have.
        work.motifProb.Resize(k, d.widths[k]);
        std::memcpy(work.motifProb[k], d.motifProb[k].data(),
                    d.motifProb[k].size() * sizeof(double));
    }
    for (int k = 0; k <= K; ++k) g.state.siteTotals[k] = d.siteTotals[k];
    work.mixWeights = d.mixWeights;
    work.moduleStartProb = d.moduleStartProb;
    work.lastScore = d.lastScore;
    RestoreSites(d.curSites, g.state.curSites, K, S);
    RestoreSites(d.bestSites, g.state.bestSites, K, S);
    for (int s = 0; s < S; ++s) {
        MODULEINFO& m = g.state.modules[s];
        m.moduleStarts = d.moduleStarts[s];
        m.logRatio = d.moduleLogRatio[s];
        m.moveLogRatio = d.moduleMoveLogRatio[s];
        work.tallies.siteTally[s] = d.siteTally[s];
        work.tallies.moduleTally[s] = d.moduleTally[s];
    }
    work.tallies.widthTally = d.widthTally;
    if (trace_ && d.hasTrace) {
        trace_->logPosterior = d.traceLogPosterior;
        trace_->widthMoveIterations = d.traceWidthMoves;
    }
    // A checkpoint saved at maxIter comes from BeforeResults. Start then returns maxIter + 1 so no
    // iteration runs, and BeforeResults does not save the same state again.
    restoredLast_ = d.iteration == g.settings.maxIter;
    return d.iteration + 1;
}

bool CheckpointControl::Continue(const SamplingRun& run, int t) {
    faults::Reached(faults::kIteration);
    // Raises SIGTERM once the iterations of all runs so far reach stopAfter_.
    if (stopAfter_ > 0 && iterationsBefore_ + t == stopAfter_) std::raise(SIGTERM);
    const int signal = stop::Signal();
    if (signal != 0) {
        // The save records iteration t, so the resumed run starts at t + 1.
        if (!Save(&run, runIndex_, t, run.setup.seed)) {
            failed_ = true;
            return false;
        }
        msg::Note("Stopped after iteration %d of run %d; state kept in %s\n", t, runIndex_ + 1,
                  path_.c_str());
        stopSignal_ = signal;
        return false;
    }
    // lastSave_ is reset after the save, so the interval is measured from the end of the last
    // save.
    if (NowSeconds() - lastSave_ >= seconds_) {
        if (!Save(&run, runIndex_, t, run.setup.seed)) {
            failed_ = true;
            return false;
        }
        lastSave_ = NowSeconds();
    }
    return true;
}

void CheckpointControl::BeforeResults(const SamplingRun& run) {
    // A failure here is reported, and the results are still written.
    if (!restoredLast_) Save(&run, runIndex_, run.settings.maxIter, run.setup.seed);
    if (folder_) folder_->ReplaceEarlierRun();
}

bool CheckpointControl::SaveBetweenRuns(int nextRun, unsigned int nextSeed) {
    // No sampler state goes with this save. The iteration is 0, the draw count is 0 and the seed
    // is the next run's, so a resume starts that run from its beginning.
    if (!Save(nullptr, nextRun, 0, nextSeed)) return false;
    faults::Reached(faults::kSaved);
    return true;
}

// Records the current length of each results file. On a resume, CutBackResults cuts back to these
// lengths whatever was written after the save.
bool CheckpointControl::Save(const SamplingRun* run, int runIndex, int t, unsigned int seed) {
    std::vector<CheckpointOutput> outputs;
    for (const std::string& path : outputs_) {
        files::Mark mark;
        std::string why;
        if (!files::MarkOf(path, &mark, &why)) {
            std::fprintf(stderr, "Cannot write checkpoint %s: results file %s: %s\n", path_.c_str(),
                         path.c_str(), why.c_str());
            return false;
        }
        outputs.push_back(CheckpointOutput{path, static_cast<std::uint64_t>(mark.length)});
    }
    CheckpointData header;
    header.seed = seed;
    header.runIndex = runIndex;
    header.iteration = t;
    // The draw count lets Start replay the generator to this point. A save without a run records
    // none.
    header.draws = run ? rng::drawCount : 0;
    header.hasState = run != nullptr;
    header.replacePending = folder_ && folder_->ReplacePending();
    header.toolVersion = kVersionLine;
    header.words = words_;
    header.inputs = inputs_;
    header.outputs = std::move(outputs);
    std::string error;
    const auto write = [&](Writer& w) {
        // The format version comes first in the body, right after the magic, where Parse reads it
        // before anything else.
        w.Put(kCheckpointFormat);
        HeaderFields(w, header);
        if (run) {
            const StateView state = ViewOf(*run, trace_);
            StateFields(w, state);
        }
    };
    if (!WriteAtomically(path_, write, &error)) {
        std::fprintf(stderr, "Cannot write checkpoint %s\n", error.c_str());
        return false;
    }
    return true;
}
