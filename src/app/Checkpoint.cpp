#include "app/Checkpoint.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/CommandLine.h"
#include "core/Random.h"
#include "export/RunSummary.h"
#include "model/GibbsDP.h"

volatile std::sig_atomic_t gStopSignal = 0;

namespace {

constexpr char kMagic[8] = {'T', 'S', 'L', 'C', 'K', 'P', 'T', '\n'};
constexpr std::uint64_t kFnvStart = 1469598103934665603ULL;

std::uint64_t Fnv(std::uint64_t h, const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

double NowSeconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

void StopHandler(int signal) {
    gStopSignal = signal;
}

// Values appended in the machine's byte order (a checkpoint is continued on
// the machine that wrote it).
class Writer {
  public:
    template <typename T>
    void Put(const T& v) {
        text.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void Put(const std::string& s) {
        Put<std::uint64_t>(s.size());
        text.append(s);
    }
    template <typename T>
    void PutArray(const T* v, std::size_t n) {
        Put<std::uint64_t>(n);
        text.append(reinterpret_cast<const char*>(v), n * sizeof(T));
    }
    template <typename T>
    void PutVector(const std::vector<T>& v) {
        PutArray(v.data(), v.size());
    }
    std::string text;
};

// Reads what Writer wrote; any read past the end or any size beyond the
// bytes left makes it fail and stay failed.
class Reader {
  public:
    Reader(const char* data, std::size_t size) : at(data), end(data + size) {}
    template <typename T>
    bool Get(T* v) {
        if (!ok || static_cast<std::size_t>(end - at) < sizeof(T)) return ok = false;
        std::memcpy(v, at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    bool Get(std::string* s) {
        std::uint64_t n = 0;
        if (!Get(&n) || n > static_cast<std::uint64_t>(end - at)) return ok = false;
        s->assign(at, n);
        at += n;
        return true;
    }
    template <typename T>
    bool GetVector(std::vector<T>* v) {
        std::uint64_t n = 0;
        if (!Get(&n) || n > static_cast<std::uint64_t>(end - at) / sizeof(T)) return ok = false;
        v->resize(n);
        if (n) std::memcpy(v->data(), at, n * sizeof(T));
        at += n * sizeof(T);
        return true;
    }
    bool Done() const { return ok && at == end; }
    bool ok = true;

  private:
    const char* at;
    const char* end;
};

void PutSites(Writer& w, const std::vector<std::vector<std::vector<CheckpointSite>>>& lists) {
    for (const auto& perSeq : lists) {
        for (const auto& list : perSeq) {
            w.Put<std::uint64_t>(list.size());
            for (const CheckpointSite& site : list) {
                w.Put(site.pos);
                w.Put(site.strand);
                w.Put(site.tally);
                w.Put(site.letters);
            }
        }
    }
}

bool GetSites(Reader& r, int K, int S, std::vector<std::vector<std::vector<CheckpointSite>>>* lists) {
    lists->assign(K, std::vector<std::vector<CheckpointSite>>(S));
    for (auto& perSeq : *lists) {
        for (auto& list : perSeq) {
            std::uint64_t n = 0;
            if (!r.Get(&n) || n > (1ULL << 31)) return r.ok = false;
            for (std::uint64_t i = 0; i < n && r.ok; ++i) {
                CheckpointSite site;
                r.Get(&site.pos);
                r.Get(&site.strand);
                r.Get(&site.tally);
                r.Get(&site.letters);
                list.push_back(site);
            }
        }
    }
    return r.ok;
}

std::string Serialize(const CheckpointData& d) {
    Writer w;
    w.text.append(kMagic, sizeof kMagic);
    w.Put(d.formatVersion);
    w.Put(d.toolVersion);
    w.Put<std::uint64_t>(d.words.size());
    for (const std::string& word : d.words) w.Put(word);
    w.Put<std::uint64_t>(d.inputs.size());
    for (const CheckpointInput& input : d.inputs) {
        w.Put(input.path);
        w.Put(input.checksum);
    }
    w.Put(d.seed);
    w.Put(d.runIndex);
    w.Put(d.iteration);
    w.Put(d.draws);
    w.Put(d.motifCount);
    w.Put(d.seqCount);
    w.Put(d.moduleLength);
    w.Put(d.bestLogPost);
    w.Put(d.lastScore);
    w.Put(d.moduleStartProb);
    w.PutVector(d.widths);
    w.PutVector(d.siteTotals);
    for (const auto& m : d.countMat) w.PutVector(m);
    w.PutVector(d.mixWeights);
    for (const auto& m : d.motifProb) w.PutVector(m);
    PutSites(w, d.curSites);
    PutSites(w, d.bestSites);
    for (const auto& starts : d.moduleStarts) w.PutVector(starts);
    w.PutVector(d.moduleLogRatio);
    w.PutVector(d.moduleMoveLogRatio);
    w.PutVector(d.widthTally);
    for (const auto& row : d.siteTally) w.PutVector(row);
    for (const auto& row : d.moduleTally) w.PutVector(row);
    w.Put<std::uint8_t>(d.hasTrace ? 1 : 0);
    w.PutVector(d.traceLogPosterior);
    w.PutVector(d.traceWidthMoves);
    const std::uint64_t sum = Fnv(kFnvStart, w.text.data(), w.text.size());
    w.Put(sum);
    return w.text;
}

bool Parse(const std::string& text, CheckpointData* d, std::string* error) {
    if (text.size() < sizeof kMagic + 8 || std::memcmp(text.data(), kMagic, sizeof kMagic) != 0) {
        *error = "not a checkpoint file";
        return false;
    }
    Reader head(text.data() + sizeof kMagic, text.size() - sizeof kMagic);
    head.Get(&d->formatVersion);
    if (!head.ok || d->formatVersion != kCheckpointFormat) {
        *error = "checkpoint format version " + std::to_string(d->formatVersion) +
                 ", this build reads version " + std::to_string(kCheckpointFormat);
        return false;
    }
    std::uint64_t stored = 0;
    std::memcpy(&stored, text.data() + text.size() - 8, 8);
    if (Fnv(kFnvStart, text.data(), text.size() - 8) != stored) {
        *error = "the file is damaged (its checksum differs)";
        return false;
    }
    Reader r(text.data() + sizeof kMagic + 4, text.size() - sizeof kMagic - 4 - 8);
    r.Get(&d->toolVersion);
    std::uint64_t n = 0;
    if (r.Get(&n) && n <= 1000000) {
        d->words.resize(n);
        for (std::string& word : d->words) r.Get(&word);
    } else {
        r.ok = false;
    }
    if (r.Get(&n) && n <= 16) {
        d->inputs.resize(n);
        for (CheckpointInput& input : d->inputs) {
            r.Get(&input.path);
            r.Get(&input.checksum);
        }
    } else {
        r.ok = false;
    }
    r.Get(&d->seed);
    r.Get(&d->runIndex);
    r.Get(&d->iteration);
    r.Get(&d->draws);
    r.Get(&d->motifCount);
    r.Get(&d->seqCount);
    r.Get(&d->moduleLength);
    r.Get(&d->bestLogPost);
    r.Get(&d->lastScore);
    r.Get(&d->moduleStartProb);
    const int K = d->motifCount;
    const int S = d->seqCount;
    if (!r.ok || K < 1 || K > 1000000 || S < 0 || S > 100000000) {
        *error = "the file is damaged (bad sizes)";
        return false;
    }
    r.GetVector(&d->widths);
    r.GetVector(&d->siteTotals);
    d->countMat.resize(K);
    for (auto& m : d->countMat) r.GetVector(&m);
    r.GetVector(&d->mixWeights);
    d->motifProb.resize(K);
    for (auto& m : d->motifProb) r.GetVector(&m);
    GetSites(r, K, S, &d->curSites);
    GetSites(r, K, S, &d->bestSites);
    d->moduleStarts.resize(S);
    for (auto& starts : d->moduleStarts) r.GetVector(&starts);
    r.GetVector(&d->moduleLogRatio);
    r.GetVector(&d->moduleMoveLogRatio);
    r.GetVector(&d->widthTally);
    d->siteTally.resize(S);
    for (auto& row : d->siteTally) r.GetVector(&row);
    d->moduleTally.resize(S);
    for (auto& row : d->moduleTally) r.GetVector(&row);
    std::uint8_t hasTrace = 0;
    r.Get(&hasTrace);
    d->hasTrace = hasTrace != 0;
    r.GetVector(&d->traceLogPosterior);
    r.GetVector(&d->traceWidthMoves);
    if (!r.Done()) {
        *error = "the file is damaged (bad layout)";
        return false;
    }
    return true;
}

void CaptureSites(SITEINFO*** lists, int K, int S,
                  std::vector<std::vector<std::vector<CheckpointSite>>>* out) {
    out->assign(K, std::vector<std::vector<CheckpointSite>>(S));
    for (int k = 0; k < K; ++k) {
        for (int s = 0; s < S; ++s) {
            for (const SITEINFO* node = lists[k][s]->next; node; node = node->next) {
                (*out)[k][s].push_back(
                    CheckpointSite{node->pos, node->strand, node->tally, node->site.CStr()});
            }
        }
    }
}

void RestoreSites(const std::vector<std::vector<std::vector<CheckpointSite>>>& in,
                  SITEINFO*** lists, int K, int S) {
    for (int k = 0; k < K; ++k) {
        for (int s = 0; s < S; ++s) {
            CGibbsDP::ClearList(lists[k][s]);
            SITEINFO* tail = lists[k][s];
            for (const CheckpointSite& site : in[k][s]) {
                SITEINFO* node = new SITEINFO();
                node->pos = site.pos;
                node->strand = site.strand;
                node->tally = site.tally;
                node->site = site.letters.c_str();
                tail->next = node;
                tail = node;
            }
        }
    }
}

bool SitesFit(const std::vector<std::vector<std::vector<CheckpointSite>>>& lists,
              const CGibbsDP& g) {
    for (const auto& perSeq : lists) {
        for (int s = 0; s < g.seqCount; ++s) {
            const int n = g.seqs[s].GetLength();
            for (const CheckpointSite& site : perSeq[s]) {
                const int w = static_cast<int>(site.letters.size());
                if (site.pos < 0 || w < 1 || site.pos > n - w || (site.strand != 0 && site.strand != 1))
                    return false;
            }
        }
    }
    return true;
}

// Whether the loaded state has the shape of this run's.
bool Fits(const CheckpointData& d, const CGibbsDP& g, const RunWork& work) {
    const int K = g.motifCount;
    const int S = g.seqCount;
    if (d.motifCount != K || d.seqCount != S) return false;
    if (d.iteration < 0 || d.iteration > g.maxIter) return false;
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
        if (w < 1 || w >= kWidthBins || d.countMat[k].size() != static_cast<std::size_t>(w) * 4 ||
            d.motifProb[k].size() != static_cast<std::size_t>(w) * 4)
            return false;
    }
    for (int s = 0; s < S; ++s) {
        const std::size_t n = work.seqLengths[s];
        if (d.siteTally[s].size() != n * 2 * K || d.moduleTally[s].size() != n) return false;
        for (int start : d.moduleStarts[s]) {
            if (start < -static_cast<long long>(n) || start > static_cast<long long>(n)) return false;
        }
    }
    return SitesFit(d.curSites, g) && SitesFit(d.bestSites, g);
}

}  // namespace

bool FileChecksum(const std::string& path, std::uint64_t* sum) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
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
    std::string text;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        *error = "read error";
        return false;
    }
    return Parse(text, data, error);
}

bool SaveCheckpoint(const std::string& path, const CheckpointData& data, std::string* error) {
    const std::string text = Serialize(data);
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        *error = temporary + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    int fault = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fault = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (fault == 0 && ::fsync(fd) != 0) fault = errno;
    if (::close(fd) != 0 && fault == 0) fault = errno;
    if (fault == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) fault = errno;
    if (fault != 0) {
        std::remove(temporary.c_str());
        *error = path + ": " + std::strerror(fault);
        return false;
    }
    return true;
}

void CatchStopSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = StopHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

CheckpointControl::CheckpointControl(std::string path, double minutes, long long stopAfter,
                                     std::vector<std::string> words,
                                     std::vector<CheckpointInput> inputs)
    : path_(std::move(path)),
      seconds_(minutes * 60.0),
      stopAfter_(stopAfter),
      words_(std::move(words)),
      inputs_(std::move(inputs)) {}

void CheckpointControl::BeginRun(int runIndex, long long iterationsBefore, RunSummary* trace,
                                 const CheckpointData* resume) {
    runIndex_ = runIndex;
    iterationsBefore_ = iterationsBefore;
    trace_ = trace;
    resume_ = resume;
    stopSignal_ = 0;
    failed_ = false;
}

int CheckpointControl::Start(CGibbsDP& g, RunWork& work) {
    lastSave_ = NowSeconds();
    if (!resume_) return 1;
    const CheckpointData& d = *resume_;
    resume_ = nullptr;
    if (!Fits(d, g, work)) {
        std::fprintf(stderr, "Checkpoint %s does not fit this run's input and options\n",
                     path_.c_str());
        failed_ = true;
        return 0;
    }
    const int K = g.motifCount;
    const int S = g.seqCount;
    g.moduleLength = d.moduleLength;
    g.bestLogPost = d.bestLogPost;
    for (int k = 0; k < K; ++k) {
        g.widths[k] = d.widths[k];
        delete[] g.countMat[k];
        g.countMat[k] = new int[d.countMat[k].size()];
        std::memcpy(g.countMat[k], d.countMat[k].data(), d.countMat[k].size() * sizeof(int));
        work.motifProb.Resize(k, d.widths[k]);
        std::memcpy(work.motifProb[k], d.motifProb[k].data(), d.motifProb[k].size() * sizeof(double));
    }
    for (int k = 0; k <= K; ++k) g.siteTotals[k] = d.siteTotals[k];
    work.mixWeights = d.mixWeights;
    work.moduleStartProb = d.moduleStartProb;
    work.lastScore = d.lastScore;
    RestoreSites(d.curSites, g.curSites, K, S);
    RestoreSites(d.bestSites, g.bestSites, K, S);
    for (int s = 0; s < S; ++s) {
        MODULEINFO& m = g.modules[s];
        delete[] m.moduleStarts;
        m.moduleNum = static_cast<int>(d.moduleStarts[s].size());
        m.moduleStarts = m.moduleNum > 0 ? new int[m.moduleNum] : nullptr;
        for (int j = 0; j < m.moduleNum; ++j) m.moduleStarts[j] = d.moduleStarts[s][j];
        m.logRatio = d.moduleLogRatio[s];
        m.moveLogRatio = d.moduleMoveLogRatio[s];
        std::memcpy(work.siteTally[s], d.siteTally[s].data(), d.siteTally[s].size() * sizeof(int));
        std::memcpy(work.moduleTally[s], d.moduleTally[s].data(),
                    d.moduleTally[s].size() * sizeof(int));
    }
    work.widthTally = d.widthTally;
    if (trace_ && d.hasTrace) {
        trace_->logPosterior = d.traceLogPosterior;
        trace_->widthMoveIterations = d.traceWidthMoves;
    }
    // The generator back where it stood: seeded as the run was, then drawn on.
    rng::Seed(g.seed);
    for (unsigned long long i = 0; i < d.draws; ++i) rng::Next();
    return d.iteration + 1;
}

bool CheckpointControl::Continue(const CGibbsDP& g, const RunWork& work, int t) {
    if (stopAfter_ > 0 && iterationsBefore_ + t == stopAfter_) std::raise(SIGTERM);
    const int signal = gStopSignal;
    if (signal != 0) {
        if (!Save(g, work, t)) return false;
        std::fprintf(stderr, "Stopped after iteration %d of run %d; state kept in %s\n", t,
                     runIndex_ + 1, path_.c_str());
        stopSignal_ = signal;
        return false;
    }
    if (NowSeconds() - lastSave_ >= seconds_) {
        if (!Save(g, work, t)) return false;
        lastSave_ = NowSeconds();
    }
    return true;
}

bool CheckpointControl::Save(const CGibbsDP& g, const RunWork& work, int t) {
    const int K = g.motifCount;
    const int S = g.seqCount;
    CheckpointData d;
    d.formatVersion = kCheckpointFormat;
    d.toolVersion = kVersionLine;
    d.words = words_;
    d.inputs = inputs_;
    d.seed = g.seed;
    d.runIndex = runIndex_;
    d.iteration = t;
    d.draws = rng::drawCount;
    d.motifCount = K;
    d.seqCount = S;
    d.moduleLength = g.moduleLength;
    d.bestLogPost = g.bestLogPost;
    d.lastScore = work.lastScore;
    d.moduleStartProb = work.moduleStartProb;
    d.widths.assign(g.widths, g.widths + K);
    d.siteTotals.assign(g.siteTotals, g.siteTotals + K + 1);
    d.countMat.resize(K);
    d.motifProb.resize(K);
    for (int k = 0; k < K; ++k) {
        d.countMat[k].assign(g.countMat[k], g.countMat[k] + 4 * g.widths[k]);
        d.motifProb[k].assign(work.motifProb[k], work.motifProb[k] + work.motifProb.Size(k));
    }
    d.mixWeights = work.mixWeights;
    CaptureSites(g.curSites, K, S, &d.curSites);
    CaptureSites(g.bestSites, K, S, &d.bestSites);
    d.moduleStarts.resize(S);
    d.moduleLogRatio.resize(S);
    d.moduleMoveLogRatio.resize(S);
    d.siteTally.resize(S);
    d.moduleTally.resize(S);
    for (int s = 0; s < S; ++s) {
        const MODULEINFO& m = g.modules[s];
        d.moduleStarts[s].assign(m.moduleStarts, m.moduleStarts + m.moduleNum);
        d.moduleLogRatio[s] = m.logRatio;
        d.moduleMoveLogRatio[s] = m.moveLogRatio;
        const std::size_t n = work.seqLengths[s];
        d.siteTally[s].assign(work.siteTally[s], work.siteTally[s] + n * 2 * K);
        d.moduleTally[s].assign(work.moduleTally[s], work.moduleTally[s] + n);
    }
    d.widthTally = work.widthTally;
    if (trace_) {
        d.hasTrace = true;
        d.traceLogPosterior = trace_->logPosterior;
        d.traceWidthMoves = trace_->widthMoveIterations;
    }
    std::string error;
    if (!SaveCheckpoint(path_, d, &error)) {
        std::fprintf(stderr, "Cannot write checkpoint %s\n", error.c_str());
        failed_ = true;
        return false;
    }
    return true;
}
