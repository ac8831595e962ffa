// The manual page as built: every option of the tool is on it, classic and
// long, and man renders it without warnings.

#include <gtest/gtest.h>

#include <string>

#include "settings/LongOptions.h"
#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::HaveProgram;
using testsupport::ReadFile;
using testsupport::RunShell;
using testsupport::ShellQuote;

namespace {

// Single-letter options; each needs a bold paragraph tag in the page, searched by the first test
// below.
const char* const kClassicOptions[] = {"i", "o", "n", "c", "r", "K", "L", "w", "W",
                                       "P", "B", "s", "S", "d", "N", "M", "b", "h"};

}  // namespace

TEST(ManPage, ListsEveryOption) {
    const std::string page = ReadFile(TESSALUNE_MANPAGE);
    ASSERT_FALSE(page.empty()) << TESSALUNE_MANPAGE;
    EXPECT_EQ(page.find('@'), std::string::npos) << "a placeholder was left unfilled";
    for (const char* letter : kClassicOptions) {
        const std::string entry = std::string("\\-") + letter;
        // Two roff forms count: ".B \-x" ending its line, or ".BI \-x " followed by an argument,
        // so for letter "o" either ".B \-o" plus newline or ".BI \-o " must occur.
        EXPECT_TRUE(page.find(".B " + entry + "\n") != std::string::npos ||
                    page.find(".BI " + entry + " ") != std::string::npos)
            << "no paragraph for -" << letter;
    }
    for (const LongOption& option : LongOptionTable()) {
        if (!option.help) continue;  // a hidden testing aid
        std::string name;            // dashes are written \- in roff
        // A name such as "site-cost" becomes "site\-cost", so the searched entry is a .TP line
        // followed by \fB\-\-site\-cost\fR.
        for (const char* c = option.name; *c; ++c)
            name += *c == '-' ? std::string("\\-") : std::string(1, *c);
        const std::string entry = ".TP\n\\fB\\-\\-" + name + "\\fR";
        EXPECT_NE(page.find(entry), std::string::npos) << "no paragraph for --" << option.name;
    }
}

TEST(ManPage, RendersWithoutWarnings) {
    // Skips instead of failing where either renderer is absent.
    if (!HaveProgram("man") || !HaveProgram("groff")) GTEST_SKIP() << "man or groff missing";
    const auto shown = RunShell("MANWIDTH=80 man -l " + ShellQuote(TESSALUNE_MANPAGE));
    EXPECT_EQ(shown.status, 0) << shown.err;
    for (const char* section :
         {"NAME", "SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES", "REPRODUCIBILITY"}) {
        // Rendered headings stand alone on their line, hence the newline on each side.
        EXPECT_NE(shown.out.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
    }
    for (const LongOption& option : LongOptionTable()) {
        if (!option.help) continue;  // a hidden testing aid
        // In rendered text the dashes are plain, so the raw option name is searched.
        EXPECT_NE(shown.out.find(std::string("--") + option.name), std::string::npos)
            << option.name;
    }
    // -ww turns on all warnings and -z discards the output, so any warning appears only on stderr,
    // which must stay empty.
    const auto checked = RunShell("groff -man -ww -z " + ShellQuote(TESSALUNE_MANPAGE));
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.err, "");
}
