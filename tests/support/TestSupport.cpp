/*
 * Shared test helpers: paths to fixtures, scratch directories removed when they go out of scope,
 * filters that strip lines which vary between runs, and a shell-based launcher for the tool. It
 * also provides seeded letters and draws, and a sampler fixture whose Setup must run before
 * sampling, plus a check that two samplers hold identical states.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Helpers.h"

namespace testsupport {

std::string DataPath(const std::string& name) {
    return std::string(TESSALUNE_TEST_DATA) + "/" + name;
}

ScratchDir::ScratchDir() {
    // mkdtemp fills in the XXXXXX in place and creates the directory, so the array must be
    // writable.
    char pattern[] = "/tmp/tessalune-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    dir = made;
}

ScratchDir::~ScratchDir() {
    // Deletion goes through the shell, and a failure is only reported with perror, because a
    // destructor should not throw.
    const std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
}

std::string ScratchDir::Write(const std::string& name, const std::string& text) const {
    const std::string path = File(name);
    // Binary mode writes the text unchanged, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

std::string ScratchDir::Copy(const std::string& name, const std::string& fixture) const {
    return Write(name, ReadFile(DataPath(fixture)));
}

std::string WithoutSignificance(const std::string& text) {
    static const char* const kMarkers[] = {"Significance against ", "  Motif_",
                                           "  Modules: ", "Tessalune: warning: no motif ",
                                           "Tessalune: warning: likely cause: "};
    static const std::string kErase = "\r\x1b[K";
    std::string rest = text;
    for (std::size_t at = 0; at < rest.size();) {
        // A line starts at the beginning of the text, after a newline, or after the
        // carriage-return and erase-line sequence of a progress display, which itself stays in the
        // output.
        const bool lineStart =
            at == 0 || rest[at - 1] == '\n' ||
            (at >= kErase.size() && rest.compare(at - kErase.size(), kErase.size(), kErase) == 0);
        bool removed = false;
        for (const char* marker : kMarkers) {
            if (lineStart && rest.compare(at, std::strlen(marker), marker) == 0) {
                const std::size_t end = rest.find('\n', at);
                // A marked line is erased up to and including its newline. The position then stays
                // put, so the next line, now at the same place, is checked in turn.
                rest.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
                removed = true;
                break;
            }
        }
        if (!removed) ++at;
    }
    return rest;
}

std::string WithoutRunTime(const std::string& text) {
    std::string kept;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        // Every kept line keeps its own newline, and a last line without a newline is handled too.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(from, end - from);
        if (line.find("\"wallSeconds\"") == std::string::npos &&
            line.find("<tr><th>Run time</th>") == std::string::npos)
            kept += line;
        from = end;
    }
    return kept;
}

std::string PastCommandLine(const std::string& text) {
    std::size_t at = text.find('\n');
    if (at != std::string::npos) at = text.find('\n', at + 1);
    // Drops the first two lines. With fewer than two newlines, for example in "a\nb", the text
    // comes back unchanged.
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string.
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

namespace {

std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

// Unlike RunToolWith, a process ended by a signal reports -1 here.
RunResult RunTool(const std::vector<std::string>& args, const std::string& cwd) {
    ScratchDir capture;
    std::string command = "cd " + Quote(cwd) + " && " + Quote(TESSALUNE_BINARY);
    for (const auto& a : args) command += " " + Quote(a);
    command += " >" + Quote(capture.File("out")) + " 2>" + Quote(capture.File("err"));
    const int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(capture.File("out"));
    result.err = ReadFile(capture.File("err"));
    return result;
}

std::vector<int> Draws(unsigned int seed, int n) {
    // The global rand generator is reseeded, so any later rand() calls continue this same
    // sequence.
    std::srand(seed);
    std::vector<int> values(n);
    for (int& v : values) v = std::rand();
    return values;
}

std::string Letters(int n, int salt) {
    std::string s;
    // Letter i is ACGT[(7i + i/5 + salt) mod 4]. With salt 0, letters 0, 1 and 5 are A, T and A.
    for (int i = 0; i < n; ++i) s += "ACGT"[(i * 7 + i / 5 + salt) % 4];
    return s;
}

std::vector<Site> Sites(const SiteList& list) {
    std::vector<Site> sites;
    for (const SITEINFO& site : list) {
        sites.emplace_back(site.site.CStr(), site.pos, site.strand, site.tally);
    }
    return sites;
}

void SetRecorded(ModelSettings& settings, int R) {
    // The difference maxIter - burnIn equals R.
    settings.maxIter = 10 + R;
    settings.burnIn = 10;
}

SamplerFixture::SamplerFixture(const std::string& fasta) {
    run.setup.source.seqFile = scratch.Write("input.fa", fasta).c_str();
    run.setup.outFile = scratch.File("Output.txt").c_str();
}

void SamplerFixture::Setup(unsigned int seed) {
    // Seeding comes first, so that every random choice made from here on repeats for the same
    // seed. On a failed ASSERT, the function returns early and the remaining steps are skipped.
    std::srand(seed);
    const InputSource& source = run.setup.source;
    SetupError error;
    ASSERT_TRUE(ReadInputSeq(settings, source, &inputs, &error)) << error.detail;
    ASSERT_TRUE(CheckRunFits(settings, source, inputs, &error)) << error.line;
    BuildSequenceCodes(settings, &inputs);
    run.sampler.Initialize();
    BuildBackground(&inputs);
    // A background file is loaded only when the settings name a file background, after the
    // background has been built from the inputs.
    if (settings.background.kind == BackgroundKind::kFile) {
        ASSERT_TRUE(LoadBackgroundFile(settings, &inputs, &error)) << error.line;
    }
}

void ExpectSameSample(CGibbsDP& a, CGibbsDP& b) {
    ASSERT_EQ(a.inputs.seqCount, b.inputs.seqCount);
    for (int s = 0; s < a.inputs.seqCount; ++s) {
        ASSERT_EQ(a.state.modules[s].moduleNum(), b.state.modules[s].moduleNum())
            << "sequence " << s;
        for (int j = 0; j < a.state.modules[s].moduleNum(); ++j) {
            EXPECT_EQ(a.state.modules[s].moduleStarts[j], b.state.modules[s].moduleStarts[j]);
        }
        // The log ratios are compared for exact equality, so two runs must match bit for bit.
        EXPECT_EQ(a.state.modules[s].logRatio, b.state.modules[s].logRatio) << "sequence " << s;
        EXPECT_EQ(a.state.modules[s].moveLogRatio, b.state.modules[s].moveLogRatio)
            << "sequence " << s;
        for (int k = 0; k < a.settings.motifCount; ++k) {
            auto x = a.state.curSites[k][s].begin();
            auto y = b.state.curSites[k][s].begin();
            const auto xEnd = a.state.curSites[k][s].end();
            const auto yEnd = b.state.curSites[k][s].end();
            for (; x != xEnd && y != yEnd; ++x, ++y) {
                EXPECT_EQ(x->pos, y->pos);
                EXPECT_EQ(x->strand, y->strand);
                EXPECT_TRUE(x->site == y->site);
            }
            // The loop stops at the shorter list, so a difference in length is only caught here.
            EXPECT_TRUE(x == xEnd && y == yEnd) << "site lists differ in length";
        }
    }
}

}  // namespace testsupport

namespace testsupport {

void ExpectWordScoresAreLetterSums(CGibbsDP& g, int s, const std::vector<double>& direct,
                                   const std::vector<std::pair<int, int>>& windows) {
    for (const auto& [pos, m] : windows) {
        double sum = 0.0;
        for (int i = pos; i < pos + m; ++i) sum += direct[i];
        // The window's background score must equal the sum of the per-letter values given in
        // direct.
        EXPECT_NEAR(g.WindowLogBg(s, pos, m), sum, 1e-12) << s << ":" << pos;
        for (const int strand : {0, 1}) {
            SITEINFO site;
            site.pos = pos;
            site.strand = strand;
            const CString word = g.inputs.seqs[s].Mid(pos, m);
            // Strand 1 takes the window text as it stands and strand 0 takes it reversed. Both
            // must give the same sum.
            site.site = strand == 1 ? word : Reverse(word);
            EXPECT_NEAR(g.SiteLogBg(s, site), sum, 1e-12)
                << s << ":" << pos << " strand " << strand;
        }
    }
}

std::string Gzip(const std::string& text) {
    ScratchDir dir;
    const std::string path = dir.File("text.gz");
    gzFile out = gzopen(path.c_str(), "wb");
    // For empty text nothing is written, but gzclose still writes a complete gzip stream.
    if (!text.empty()) gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    gzclose(out);
    return ReadFile(path);
}

}  // namespace testsupport
