// The report as a browser shows it: report_in_browser.py renders the demo's
// report, one with HTML specials in every header and one of 3,000 sequences
// in headless Chromium and checks the rendered pages. Skipped when no
// Chromium is installed (.ci/run installs it).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

TEST(HtmlReportBrowser, RendersInHeadlessChromium) {
    testsupport::ScratchDir work;
    const std::string script = std::string(TESSALUNE_TEST_DATA) + "/../export/report_in_browser.py";
    const std::string command = "python3 '" + script + "' '" + TESSALUNE_BINARY + "' '" +
                                TESSALUNE_EXAMPLES + "' '" + work.path() + "' >'" +
                                work.File("log") + "' 2>&1";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string log = testsupport::ReadFile(work.File("log"));
    if (status == 77) GTEST_SKIP() << log;
    EXPECT_EQ(status, 0) << log;
}
