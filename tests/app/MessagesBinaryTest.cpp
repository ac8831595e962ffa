// What the tool says and where: --quiet keeps standard output empty and
// standard error to warnings and errors; the classic parse keeps its meaning
// but warns where it reads something other than what was typed; --help lists
// every option.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/ClassicOptions.h"
#include "settings/LongOptions.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::PastCommandLine;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::WithoutSignificance;

namespace {

// Takes words by value and appends more to the copy, so a base list can be reused unchanged by
// every case; With({"-n","60"},{"--quiet"}) gives {"-n","60","--quiet"}.
std::vector<std::string> With(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// Builds only a label for failure messages: each word is followed by a space, so {"-n","60"} gives
// "-n 60 " with a trailing space.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += w + " ";
    return text;
}

}  // namespace

TEST(Messages, QuietLeavesStandardOutputEmptyAndErrorsOnStandardError) {
    // A fixed seed and a short run, so the run with --quiet and the run without it can be compared
    // file for file.
    const std::vector<std::string> base = {"-i", DataPath("crp0.fa"), "-S", "3", "-n", "60", "-K",
                                           "2"};
    struct Case {
        std::vector<std::string> more;
        int status;
        std::string err;  // all of standard error
    };
    // Each row gives the words added to base, the exit status expected under --quiet, and all of
    // standard error; the missing.fa row's empty text is never compared, since that case is
    // checked by prefix below.
    const std::vector<Case> cases = {
        {{}, 0, ""},
        {{"--chains", "2", "--threads", "2"}, 0, ""},
        {{"--word-start"}, 0, ""},
        {{"-B"}, 0, ""},
        {{"-K", "0"}, 1, "Input number of transcription factors error!\n"},
        {{"-i", "missing.fa"}, 1, ""},  // the classic line, then the detail line
        {{"-N", "0"}, 0, "Tessalune: warning: -N 0: no run is made\n"},
    };
    for (const Case& c : cases) {
        // Fresh folders for each case keep the files of the quiet run and the loud run apart.
        ScratchDir quietDir, loudDir;
        const std::vector<std::string> args = With(base, c.more);
        const auto quiet = RunTool(With(args, {"--quiet"}), quietDir.path());
        const std::string what = Joined(args);
        EXPECT_EQ(quiet.status, c.status) << what;
        EXPECT_EQ(quiet.out, "") << what;
        // For the missing file, only the start of standard error is fixed: rfind(prefix, 0)
        // returns 0 only when the text begins with the prefix.
        if (c.more == std::vector<std::string>{"-i", "missing.fa"}) {
            EXPECT_EQ(quiet.err.rfind("Input sequence file error!\nTessalune: missing.fa: ", 0), 0u)
                << quiet.err;
        } else {
            // Significance lines are removed first, so the rest must match the row exactly, down
            // to the last newline.
            EXPECT_EQ(WithoutSignificance(quiet.err), c.err) << what;
        }
        // A failed run or -N 0 leaves no results to compare, so no loud run is made.
        if (c.status != 0 || c.more == std::vector<std::string>{"-N", "0"}) continue;
        // The results are those of the same run without --quiet.
        const auto loud = RunTool(args, loudDir.path());
        ASSERT_EQ(loud.status, 0) << what;
        EXPECT_NE(loud.out, "") << what;
        // The echoed command line differs by --quiet, so each report and its _modpr companion are
        // compared from past that line.
        for (const char* file : {"Output.txt", "Output.txt_modpr.txt"}) {
            EXPECT_EQ(PastCommandLine(ReadFile(quietDir.File(file))),
                      PastCommandLine(ReadFile(loudDir.File(file))))
                << what << file;
        }
    }
}

TEST(Messages, ClassicParseWarnsAndKeepsItsMeaning) {
    // Each row: a surprising command line, the warning it gives, and the
    // command line that means the same (whose results files it must equal).
    struct Case {
        std::vector<std::string> typed;
        std::string warning;
        std::vector<std::string> meant;
    };
    const std::vector<Case> cases = {
        {{"-n", "30abc"}, "-n \"30abc\" is read as 30 (a whole number is expected)", {"-n", "30"}},
        {{"-n", "3e1"}, "-n \"3e1\" is read as 3 (a whole number is expected)", {"-n", "3"}},
        {{"-n", "30", "-K", "2x"}, "-K \"2x\" is read as 2", {"-n", "30", "-K", "2"}},
        {{"-n", "30", "-r", "2"}, "-r \"2\" is read as 1 (both strands)", {"-n", "30", "-r", "1"}},
        {{"-n", "30", "-r", "0x"},
         "-r \"0x\" is read as 0 (forward strand only)",
         {"-n", "30", "-r", "0"}},
        {{"-n", "30", "-S", "5z"}, "-S \"5z\" is read as seed 5", {"-n", "30", "-S", "5"}},
        {{"-n", "30", "-c", "2"}, "-c \"2\": the threshold 2 is outside 0 to 1", {}},
        {{"-n", "30", "-c", "nan"}, "-c \"nan\": the threshold is not a number", {}},
        {{"-n", "30", "-Q", "3"}, "unknown option \"-Q\" ignored", {"-n", "30"}},
        {{"-n", "30", "-K3", "2"},
         "\"-K3\" is read as -K, its value from the next word",
         {"-n", "30", "-K", "2"}},
        {{"-n", "30", "stray"},
         "the word \"stray\" is neither an option nor an option's value",
         {"-n", "30"}},
        {{"-n", "30", "-w", "12", "-W", "10"},
         "-w 12 is above -W 10: every motif starts at width 10",
         {}},
        {{"-n", "-5"}, "-n -5: no iteration is run", {"-n", "0"}},
    };
    for (const Case& c : cases) {
        ScratchDir typedDir, meantDir;
        // The case's words come after head, so a case's own -K or -S follows head's, and the meant
        // line puts its value in the same place.
        const std::vector<std::string> head = {"-i", DataPath("crp0.fa"), "-S", "2", "-K", "1"};
        const auto typed = RunTool(With(head, c.typed), typedDir.path());
        const std::string what = Joined(c.typed);
        EXPECT_EQ(typed.status, 0) << what << typed.err;
        // The warning is searched for rather than matched whole, since standard error may also
        // hold significance lines.
        EXPECT_NE(typed.err.find("Tessalune: warning: " + c.warning), std::string::npos)
            << what << ": " << typed.err;
        const std::string warnings = WithoutSignificance(typed.err);
        // With significance lines removed, the first newline must be the last character: one
        // warning, on one line.
        EXPECT_EQ(warnings.find('\n'), warnings.size() - 1) << "one line: " << typed.err;
        // Rows with an empty meant line have no equivalent command line; only the warning is
        // checked for them.
        if (c.meant.empty()) continue;
        const std::vector<std::string> meant = With(head, c.meant);
        const auto plain = RunTool(meant, meantDir.path());
        ASSERT_EQ(plain.status, 0) << Joined(meant);
        // The meant line must run with no warning of its own, or its results would not be a fair
        // reference.
        EXPECT_EQ(WithoutSignificance(plain.err), "") << Joined(meant);
        for (const char* file : {"Output.txt", "Output.txt_modpr.txt"}) {
            EXPECT_EQ(PastCommandLine(ReadFile(typedDir.File(file))),
                      PastCommandLine(ReadFile(meantDir.File(file))))
                << what << " " << file;
        }
    }
}

TEST(Messages, HelpListsEveryOption) {
    const auto help = RunTool({"--help"});
    ASSERT_EQ(help.status, 0);
    for (const ClassicOption& option : ClassicOptionTable()) {
        // -i has no line of its own; it appears in the usage line instead.
        if (option.letter == 'i') {
            EXPECT_NE(help.out.find("Usage: ./Tessalune -i Seqfile"), std::string::npos);
            continue;
        }
        // Each other letter must open a tab-indented line, as in "\n\t-K\t".
        EXPECT_NE(help.out.find(std::string("\n\t-") + option.letter + "\t"), std::string::npos)
            << "-" << option.letter;
    }
    for (const LongOption& option : LongOptionTable()) {
        // a hidden testing aid has no line
        EXPECT_EQ(help.out.find(std::string("\n\t--") + option.name) != std::string::npos,
                  option.help != nullptr)
            << "--" << option.name;
    }
    EXPECT_NE(help.out.find("The default results file is Output.txt"), std::string::npos);
}
