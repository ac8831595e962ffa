// Results that cannot be written at the end of a run, without root: a file
// size limit (RLIMIT_FSIZE, SIGXFSZ ignored) and a full disk (a link to
// /dev/full), for the report, the module probabilities and a standard file.
// Each: exit status 1 with the file named, the bytes that were there before
// intact, no part of the new results left behind, and the checkpoint kept;
// once the cause is mended a resume finishes with the files of a run that
// never failed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/ChildRun.h"
#include "support/TestSupport.h"

using testsupport::ChildSettings;
using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunToolWith;
using testsupport::ScratchDir;

namespace {

constexpr long long kLimit = 64 * 1024;

struct Fault {
    const char* what;
    bool outdir;           // --outdir od
    const char* earlier;   // a results file that holds earlier bytes ("" = none)
    const char* fullDisk;  // a name made a link to /dev/full ("" = none)
    long long limit;       // file size limit in bytes (0 = none)
    const char* failing;   // the file the message names
    const char* reason;
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.what;
}

// Earlier bytes that leave 100 below the limit.
std::string EarlierBytes() {
    std::string text;
    while (text.size() + 100 < static_cast<std::size_t>(kLimit)) text += "an earlier report\n";
    return text.substr(0, kLimit - 100);
}

std::vector<std::string> Words(const Fault& f) {
    std::vector<std::string> words = {"-i", "in.fa", "-S", "7",    "-K",           "2",
                                      "-L", "60",    "-n", "1000", "--checkpoint", "ck"};
    if (f.outdir) words.insert(words.end(), {"--outdir", "od"});
    return words;
}

// The results of the run: classic files, and with --outdir the standard
// files, with the run time left out.
std::vector<std::string> Results(const ScratchDir& dir, bool outdir) {
    std::vector<std::string> names = {"Output.txt", "Output.txt_modpr.txt"};
    if (outdir) {
        names = {"od/Output.txt",     "od/Output.txt_modpr.txt", "od/motifs.meme",
                 "od/sites.bed",      "od/sites.gff3",           "od/modules.bed",
                 "od/modpr.bedgraph", "od/summary.json",         "od/report.html"};
    }
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        std::string text = ReadFile(dir.File(name));
        text = testsupport::WithoutRunTime(text);
        texts.push_back(name + ":\n" + text);
    }
    return texts;
}

class WriteFailure : public testing::TestWithParam<Fault> {};

}  // namespace

TEST_P(WriteFailure, CutsBackKeepsTheCheckpointAndResumes) {
    const Fault& f = GetParam();
    const std::string earlier = EarlierBytes();
    ScratchDir whole, failed;
    for (const ScratchDir* dir : {&whole, &failed}) {
        dir->Copy("in.fa", "crp0.fa");
        if (f.outdir) {
            ASSERT_EQ(mkdir(dir->File("od").c_str(), 0755), 0);
        }
        if (*f.earlier) dir->Write(f.earlier, earlier);
    }
    ASSERT_EQ(RunToolWith(Words(f), whole.path(), {}).status, 0);
    if (f.outdir && f.limit > 0) {
        ASSERT_GT(ReadFile(whole.File("od/report.html")).size(), static_cast<std::size_t>(f.limit))
            << "the fixture must make report.html larger than the limit (and the checkpoint "
               "smaller)";
    }

    if (*f.fullDisk) {
        ASSERT_EQ(symlink("/dev/full", failed.File(f.fullDisk).c_str()), 0);
    }
    ChildSettings limited;
    limited.fileSizeLimit = f.limit;
    const auto run = RunToolWith(Words(f), failed.path(), limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(std::string("\nCannot write results file ") + f.failing + ": " +
                           f.reason + "\n"),
              std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.err.find("The run is kept in checkpoint ck: once the cause is mended, "
                           "continue it with --resume ck\n"),
              std::string::npos)
        << run.err;
    ASSERT_TRUE(FileExists(failed.File("ck")));
    // Nothing of the failed results is left: the earlier bytes as they were,
    // a file the run would have begun absent, no temporary file.
    if (*f.earlier) {
        EXPECT_EQ(ReadFile(failed.File(f.earlier)), earlier);
    }
    if (f.outdir) {
        EXPECT_FALSE(FileExists(failed.File("od/report.html")));
        EXPECT_FALSE(FileExists(failed.File("od/report.html.tmp")));
        EXPECT_TRUE(FileExists(failed.File("od/summary.json")));
    } else {
        for (const std::string name : {"Output.txt", "Output.txt_modpr.txt"}) {
            if (name != f.earlier && name != f.fullDisk) {
                EXPECT_FALSE(FileExists(failed.File(name))) << name;
            }
        }
    }

    if (*f.fullDisk) unlink(failed.File(f.fullDisk).c_str());  // (a temporary name is gone)
    const auto resumed = RunToolWith({"--resume", "ck"}, failed.path(), {});
    ASSERT_EQ(resumed.status, 0) << resumed.out << resumed.err;
    EXPECT_FALSE(FileExists(failed.File("ck")));
    const std::vector<std::string> expected = Results(whole, f.outdir);
    const std::vector<std::string> got = Results(failed, f.outdir);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WriteFailure,
    testing::Values(Fault{"report_over_the_size_limit", false, "Output.txt", "", kLimit,
                          "Output.txt", "File too large"},
                    Fault{"module_probabilities_over_the_size_limit", false, "Output.txt_modpr.txt",
                          "", kLimit, "Output.txt_modpr.txt", "File too large"},
                    Fault{"standard_file_over_the_size_limit", true, "", "", kLimit,
                          "od/report.html", "File too large"},
                    Fault{"report_on_a_full_disk", false, "", "Output.txt", 0, "Output.txt",
                          "No space left on device"},
                    Fault{"module_probabilities_on_a_full_disk", false, "", "Output.txt_modpr.txt",
                          0, "Output.txt_modpr.txt", "No space left on device"},
                    Fault{"standard_file_on_a_full_disk", true, "", "od/report.html.tmp", 0,
                          "od/report.html", "No space left on device"}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.what); });
