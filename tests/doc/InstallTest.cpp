// cmake --install gives the tree the README describes: the binary with its
// lowercase link, the manual page, the workflow and the demo data.

#include <gtest/gtest.h>

#include <string>

#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::FileExists;
using testsupport::RunShell;
using testsupport::ScratchDir;
using testsupport::ShellQuote;

TEST(Install, TreeHoldsBinaryLinkManPageAndWorkflow) {
    // A fresh empty prefix means every file found below came from this install.
    ScratchDir prefix;
    const auto install =
        RunShell(ShellQuote(TESSALUNE_CMAKE) + " --install " + ShellQuote(TESSALUNE_BUILD_DIR) +
                 " --prefix " + ShellQuote(prefix.path()));
    // Stops here on failure; without an installed tree every check below would fail as noise.
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    for (const char* file :
         {"bin/Tessalune", "bin/tessalune", "share/man/man1/tessalune.1",
          "share/tessalune/workflow/Snakefile", "share/tessalune/workflow/config.yaml",
          "share/tessalune/workflow/scripts/gather.py",
          "share/tessalune/workflow/scripts/choose.py", "share/tessalune/workflow/scripts/index.py",
          "share/tessalune/workflow/profiles/slurm/config.yaml",
          "share/tessalune/examples/demo.fa"}) {
        EXPECT_TRUE(FileExists(prefix.File(file))) << file;
    }
    // readlink prints the stored target rather than the resolved path, so a relative link gives
    // the bare file name.
    const auto link = RunShell("readlink " + ShellQuote(prefix.File("bin/tessalune")));
    EXPECT_EQ(link.out, "Tessalune\n") << "a relative link, so the tree can move";
    const auto version = RunShell(ShellQuote(prefix.File("bin/tessalune")) + " --version");
    EXPECT_EQ(version.status, 0);
    // The expected text joins adjacent string literals, so TESSALUNE_VERSION must expand to a
    // string literal; running the installed link also proves the link resolves.
    EXPECT_EQ(version.out, "Tessalune " TESSALUNE_VERSION "\n");
}
