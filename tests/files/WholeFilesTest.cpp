// Writes that leave a file whole: an append that fails or is abandoned
// leaves the file as it was before it (or absent when it was absent), and a
// replacement either puts the new text in place or leaves the old file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/WholeFiles.h"
#include "support/TestSupport.h"

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::ScratchDir;

TEST(WholeFiles, AppendsAreWholeOrNothing) {
    struct Case {
        const char* what;
        const char* earlier;  // nullptr: no file before
        bool fullDisk;        // the name is a link to /dev/full
        bool finish;          // Finish is called (else the append is abandoned)
        const char* reason;   // what Finish returns
        const char* after;    // nullptr: no file after
    };
    const std::vector<Case> cases = {
        {"appended", "earlier\n", false, true, "", "earlier\nnew text\n"},
        {"created", nullptr, false, true, "", "new text\n"},
        {"abandoned", "earlier\n", false, false, "", "earlier\n"},
        {"abandoned new file", nullptr, false, false, "", nullptr},
        {"full disk", nullptr, true, true, "No space left on device", nullptr},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string path = dir.File("results.txt");
        if (c.earlier) dir.Write("results.txt", c.earlier);
        if (c.fullDisk) {
            ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
        }
        {
            files::Appender file(path);
            file.Write("new ");
            file.Write("text\n");
            if (c.finish) {
                EXPECT_EQ(file.Finish(), c.reason) << c.what;
            }
        }
        if (c.fullDisk) continue;
        EXPECT_EQ(FileExists(path), c.after != nullptr) << c.what;
        if (c.after) {
            EXPECT_EQ(ReadFile(path), c.after) << c.what;
        }
    }
}

TEST(WholeFiles, ReplacementIsNewOrOld) {
    ScratchDir dir;
    const std::string path = dir.Write("summary.json", "old\n");
    const auto write = [](std::ostream& out) { out << "new\n"; };
    EXPECT_EQ(files::ReplaceWhole(path, write), "");
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_FALSE(FileExists(path + ".tmp"));

    ASSERT_EQ(mkdir(dir.File("taken").c_str(), 0755), 0);
    EXPECT_EQ(files::ReplaceWhole(dir.File("taken"), write), "Is a directory");
    EXPECT_FALSE(FileExists(dir.File("taken.tmp")));

    ASSERT_EQ(symlink("/dev/full", dir.File("report.html.tmp").c_str()), 0);
    dir.Write("report.html", "old page\n");
    EXPECT_EQ(files::ReplaceWhole(dir.File("report.html"), write), "No space left on device");
    EXPECT_EQ(ReadFile(dir.File("report.html")), "old page\n");
}
