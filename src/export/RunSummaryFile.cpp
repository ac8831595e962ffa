/*
 * Saves a RunSummary as a binary record and reads it back. The record holds the magic line, then
 * every field in one fixed order, little-endian. Ints take 4 bytes; counts, longs and string
 * lengths take 8; doubles are stored as their 8-byte bit patterns; bools are one byte, 0 or 1.
 * ReadRunSummary loads the whole stream, checks the magic, then decodes in exactly the write
 * order, so the two functions must change together. The significance report and the candidates are
 * not part of the record.
 */
#include "export/RunSummaryFile.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// First bytes of a record; the digit is the format version.
const char kMagic[] = "TSLSUM2\n";
// sizeof counts the terminating zero, which is never written.
constexpr std::size_t kMagicBytes = sizeof kMagic - 1;

class Encoder {
  public:
    explicit Encoder(std::ostream& out) : out_(out) {}
    void U64(std::uint64_t v) {
        char bytes[8];
        // The least significant byte goes first, so the record does not depend on the host's byte
        // order.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        out_.write(bytes, 8);
    }
    void U32(std::uint32_t v) {
        char bytes[4];
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        out_.write(bytes, 4);
    }
    void I64(long long v) { U64(static_cast<std::uint64_t>(v)); }
    void Int(int v) { U32(static_cast<std::uint32_t>(v)); }
    void Bool(bool v) { out_.put(v ? 1 : 0); }
    void Real(double v) {
        std::uint64_t bits;
        // Copying the bit pattern makes every double round-trip exactly, infinities and NaN
        // included.
        std::memcpy(&bits, &v, sizeof bits);
        U64(bits);
    }
    void Str(const std::string& s) {
        // The length comes first, then the raw bytes with no terminator, so strings may hold any
        // bytes.
        U64(s.size());
        out_.write(s.data(), static_cast<std::streamsize>(s.size()));
    }

  private:
    std::ostream& out_;
};

// Reads from a whole record held in memory; after the first fault every
// read gives zero values and ok() stays false.
class Decoder {
  public:
    // bytes_ is a reference, so the string must outlive the Decoder, as it does in ReadRunSummary.
    explicit Decoder(const std::string& bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return bytes_.size() - at_; }
    bool Take(std::size_t n, const char** from) {
        // A failed Take leaves at_ where it was, so left() stays correct.
        if (!ok_ || n > left()) {
            ok_ = false;
            return false;
        }
        *from = bytes_.data() + at_;
        at_ += n;
        return true;
    }
    std::uint64_t U64() {
        const char* p;
        if (!Take(8, &p)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        return v;
    }
    long long I64() { return static_cast<long long>(U64()); }
    int Int() {
        const char* p;
        if (!Take(4, &p)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        return static_cast<int>(v);
    }
    bool Bool() {
        const char* p;
        if (!Take(1, &p)) return false;
        // Any byte other than 0 or 1 marks the record as damaged.
        if (*p != 0 && *p != 1) ok_ = false;
        return *p == 1;
    }
    double Real() {
        const std::uint64_t bits = U64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::string Str() {
        const std::uint64_t n = U64();
        const char* p;
        // Comparing with left() before the cast keeps a huge 64-bit length from wrapping on a
        // narrower size_t.
        if (n > left() || !Take(static_cast<std::size_t>(n), &p)) {
            ok_ = false;
            return std::string();
        }
        return std::string(p, static_cast<std::size_t>(n));
    }
    void Fail() { ok_ = false; }
    // A list length whose elements take at least minBytes each.
    std::size_t Count(std::size_t minBytes) {
        const std::uint64_t n = U64();
        // Counts that could not fit in the bytes left are rejected, so a damaged count never
        // allocates a huge list. For example, with 100 bytes left and 37 bytes per setting, at
        // most 2 are accepted.
        if (!ok_ || n > left() / minBytes) {
            ok_ = false;
            return 0;
        }
        return static_cast<std::size_t>(n);
    }

  private:
    const std::string& bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

void WriteRunSummary(const RunSummary& r, std::ostream& out) {
    out.write(kMagic, kMagicBytes);
    Encoder e(out);
    e.Str(r.version);
    e.Str(r.commandLine);
    // The seed goes out as 8 bytes, and the reader narrows it back to unsigned int.
    e.U64(r.seed);
    e.Int(r.runIndex);
    e.Int(r.runCount);
    e.Str(r.resultsFile);
    e.Int(r.motifCount);
    e.Int(r.moduleLength);
    e.Int(r.minWidth);
    e.Int(r.maxWidth);
    e.Int(r.iterations);
    e.Int(r.burnIn);
    e.Real(r.threshold);
    // The flags must stay in the same order as the reader's flag list.
    for (bool flag : {r.bothStrands, r.independent, r.sampleParams, r.sampledLength, r.modelOdds,
                      r.localCoordinates})
        e.Bool(flag);
    // Every list is written as its count followed by its elements.
    e.U64(r.settings.size());
    for (const SummarySetting& setting : r.settings) {
        e.Str(setting.option);
        e.Int(static_cast<int>(setting.kind));
        e.Bool(setting.flag);
        e.I64(setting.integer);
        e.Real(setting.number);
        e.Str(setting.text);
    }
    e.Str(r.seqFile);
    e.I64(r.totalLength);
    e.U64(r.sequences.size());
    for (const SummarySequence& s : r.sequences) {
        e.Str(s.name);
        e.Int(s.length);
    }
    // The four background values have no count, because the reader always takes four.
    for (double b : r.background) e.Real(b);
    e.U64(r.motifs.size());
    for (const SummaryMotif& m : r.motifs) {
        e.Int(m.id);
        e.Int(m.width);
        e.Int(m.siteCount);
        e.Bool(m.hasSites);
        e.Str(m.consensus);
        e.U64(m.frequencies.size());
        for (const auto& row : m.frequencies)
            for (double f : row) e.Real(f);
        e.U64(m.sites.size());
        for (const SummarySite& s : m.sites) {
            e.Int(s.seq);
            e.Int(s.pos);
            e.Int(s.width);
            e.Bool(s.forward);
            e.Real(s.frequency);
            e.Str(s.letters);
            e.Int(s.module);
        }
    }
    e.U64(r.modules.size());
    for (const SummaryModule& m : r.modules) {
        e.Int(m.seq);
        e.Int(m.start);
        e.Int(m.end);
        e.Real(m.peakProbability);
        e.Str(m.siteLabels);
        e.Bool(m.atSequenceEnd);
    }
    e.Real(r.logOdds);
    e.U64(r.moduleTally.size());
    // Each tally row carries its own count, so empty rows (nothing recorded) survive the round
    // trip.
    for (const std::vector<int>& row : r.moduleTally) {
        e.U64(row.size());
        for (int v : row) e.Int(v);
    }
    e.Int(r.moduleDivisor);
    e.U64(r.logPosterior.size());
    for (double v : r.logPosterior) e.Real(v);
    e.U64(r.widthMoveIterations.size());
    for (int v : r.widthMoveIterations) e.Int(v);
    e.Real(r.bestLogPosterior);
    e.Real(r.wallSeconds);
}

bool ReadRunSummary(std::istream& in, RunSummary* summary, std::string* error) {
    // The whole stream is held in memory so that Decoder can check every count against the bytes
    // left.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = "read error";
        return false;
    }
    // A record shorter than the magic also fails this comparison.
    if (bytes.compare(0, kMagicBytes, kMagic) != 0) {
        *error = "not a run summary record of this version";
        return false;
    }
    Decoder d(bytes);
    const char* skipped;
    d.Take(kMagicBytes, &skipped);
    // Fields are assigned into *summary as they are read. After a failed read it may hold a mix of
    // old and decoded values, and significance and candidates are never touched.
    RunSummary& r = *summary;
    r.version = d.Str();
    r.commandLine = d.Str();
    r.seed = static_cast<unsigned int>(d.U64());
    r.runIndex = d.Int();
    r.runCount = d.Int();
    r.resultsFile = d.Str();
    r.motifCount = d.Int();
    r.moduleLength = d.Int();
    r.minWidth = d.Int();
    r.maxWidth = d.Int();
    r.iterations = d.Int();
    r.burnIn = d.Int();
    r.threshold = d.Real();
    for (bool* flag : {&r.bothStrands, &r.independent, &r.sampleParams, &r.sampledLength,
                       &r.modelOdds, &r.localCoordinates})
        *flag = d.Bool();
    // 37 bytes is the smallest setting: two 8-byte string lengths, kind 4, flag 1, integer 8 and
    // number 8.
    r.settings.assign(d.Count(37), SummarySetting());
    for (SummarySetting& setting : r.settings) {
        setting.option = d.Str();
        const int kind = d.Int();
        // An out-of-range kind marks the record as damaged. The cast still runs, but the final
        // ok() check rejects the record.
        if (kind < 0 || kind > static_cast<int>(SummarySetting::Kind::kNone)) d.Fail();
        setting.kind = static_cast<SummarySetting::Kind>(kind);
        setting.flag = d.Bool();
        setting.integer = d.I64();
        setting.number = d.Real();
        setting.text = d.Str();
    }
    r.seqFile = d.Str();
    r.totalLength = d.I64();
    // 12 bytes per sequence: the name length 8 plus the length 4.
    r.sequences.assign(d.Count(12), SummarySequence());
    for (SummarySequence& s : r.sequences) {
        s.name = d.Str();
        s.length = d.Int();
    }
    for (double& b : r.background) b = d.Real();
    // 37 bytes per motif: id, width and siteCount 12, hasSites 1, the consensus length 8, and two
    // list counts 16.
    r.motifs.assign(d.Count(37), SummaryMotif());
    for (SummaryMotif& m : r.motifs) {
        m.id = d.Int();
        m.width = d.Int();
        m.siteCount = d.Int();
        m.hasSites = d.Bool();
        m.consensus = d.Str();
        // Each row is four doubles, 32 bytes.
        m.frequencies.assign(d.Count(32), std::array<double, 4>());
        for (auto& row : m.frequencies)
            for (double& f : row) f = d.Real();
        // 33 bytes per site: seq, pos and width 12, forward 1, frequency 8, the letters length 8,
        // and module 4.
        m.sites.assign(d.Count(33), SummarySite());
        for (SummarySite& s : m.sites) {
            s.seq = d.Int();
            s.pos = d.Int();
            s.width = d.Int();
            s.forward = d.Bool();
            s.frequency = d.Real();
            s.letters = d.Str();
            s.module = d.Int();
        }
    }
    // 29 bytes per module: seq, start and end 12, peakProbability 8, the siteLabels length 8, and
    // atSequenceEnd 1.
    r.modules.assign(d.Count(29), SummaryModule());
    for (SummaryModule& m : r.modules) {
        m.seq = d.Int();
        m.start = d.Int();
        m.end = d.Int();
        m.peakProbability = d.Real();
        m.siteLabels = d.Str();
        m.atSequenceEnd = d.Bool();
    }
    r.logOdds = d.Real();
    // Each row costs at least its own 8-byte count.
    r.moduleTally.assign(d.Count(8), std::vector<int>());
    for (std::vector<int>& row : r.moduleTally) {
        row.assign(d.Count(4), 0);
        for (int& v : row) v = d.Int();
    }
    r.moduleDivisor = d.Int();
    r.logPosterior.assign(d.Count(8), 0.0);
    for (double& v : r.logPosterior) v = d.Real();
    r.widthMoveIterations.assign(d.Count(4), 0);
    for (int& v : r.widthMoveIterations) v = d.Int();
    r.bestLogPosterior = d.Real();
    r.wallSeconds = d.Real();
    // After the first fault every later read gives zeros and empty lists, so this one check covers
    // the whole decode.
    if (!d.ok()) {
        *error = "cut or damaged run summary record";
        return false;
    }
    // Bytes left after the last field mean the record does not match this layout.
    if (d.left() != 0) {
        *error = "run summary record followed by stray bytes";
        return false;
    }
    return true;
}
