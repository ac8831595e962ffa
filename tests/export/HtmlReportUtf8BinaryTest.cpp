// report.html declares UTF-8 and is valid UTF-8 for any header bytes, as
// python3's strict decoder judges it: a Latin-1 byte shows as U+FFFD, UTF-8
// stays as it is. The results file keeps the header bytes as they were.

#include <gtest/gtest.h>

#include <string>

#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunShell;
using testsupport::RunTool;
using testsupport::ScratchDir;

TEST(HtmlReportUtf8, LatinOneHeaderBytesBecomeReplacementCharacters) {
    const std::string python = FileExists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (!testsupport::HaveProgram(python)) GTEST_SKIP() << "python3 not installed";
    ScratchDir dir;
    const std::string body = "TTGACGCATAGGACGTACGTTTGACGCATAGGCATGCATG\n";
    dir.Write("names.fa", ">caf\xe9 latin\n" + body + ">caf\xc3\xa9 utf8\n" + body);
    const auto run =
        RunTool({"-i", "names.fa", "-S", "2", "-n", "40", "-K", "2", "-L", "30", "--outdir", "out"},
                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    dir.Write("read.py",
              "import sys\n"
              "page = open(sys.argv[1], 'rb').read().decode('utf-8')\n"
              "print('caf\\ufffd latin' in page, 'caf\\u00e9 utf8' in page)\n");
    const auto read = RunShell(python + " read.py out/report.html", dir.path());
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "True True\n");
    EXPECT_NE(ReadFile(dir.File("out/Output.txt_modpr.txt")).find(">caf\xe9 latin(40)\n"),
              std::string::npos);
}
