// The settings a run hands to its summary: every classic option and every
// long option that can change a result, as the run used them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/CommandLine.h"
#include "settings/LongOptions.h"
#include "settings/SummarySettings.h"

namespace {

Settings Parsed(std::vector<std::string> words) {
    words.insert(words.begin(), "./Tessalune");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    Settings settings;
    SetDefaultSettings(&settings);
    CString error;
    EXPECT_TRUE(ParseCommandLine(&settings, static_cast<int>(argv.size()), argv.data(), &error))
        << error.CStr();
    ApplyPresets(&settings);
    return settings;
}

const SummarySetting* Find(const std::vector<SummarySetting>& settings, const std::string& option) {
    for (const SummarySetting& s : settings) {
        if (s.option == option) return &s;
    }
    return nullptr;
}

}  // namespace

// No option is forgotten: the classic letters, then the long options of the
// table in its order, all but those that never change a result (and those
// listed only when a run uses them, which a default run does not).
TEST(SummarySettings, EveryOptionThatShapesARun) {
    const Settings defaults = Parsed({"-i", "in.fa"});
    const std::vector<SummarySetting> settings = SummarySettings(defaults);
    std::vector<std::string> options;
    for (const SummarySetting& s : settings) options.push_back(s.option);
    std::vector<std::string> expected = {"-i", "-o", "-n", "-c", "-r", "-K", "-L", "-w", "-W",
                                         "-P", "-B", "-s", "-S", "-d", "-N", "-M", "-b"};
    // Every long option but --help, --version and those that change how a
    // run goes, not what it computes (a resumed run may give them anew).
    for (const LongOption& option : LongOptionTable()) {
        const std::string name = option.name;
        if (name != "help" && name != "version" && !option.resumeMayGive &&
            option.shown(defaults).listed)
            expected.push_back("--" + name);
    }
    EXPECT_EQ(options, expected);
}

// A setting listed only when used keeps its value either way.
TEST(SummarySettings, ListedWhenUsed) {
    const SummarySetting off = ListedWhen(false, IntegerSetting("--x", 0));
    EXPECT_FALSE(off.listed);
    const SummarySetting on = ListedWhen(true, IntegerSetting("--x", 40));
    EXPECT_TRUE(on.listed);
    EXPECT_EQ(on.option, "--x");
    EXPECT_EQ(on.integer, 40);
}

TEST(SummarySettings, ValuesAsTheRunUsedThem) {
    using Kind = SummarySetting::Kind;
    const std::vector<SummarySetting> plain = SummarySettings(Parsed({"-i", "in.fa"}));
    EXPECT_EQ(Find(plain, "-S")->kind, Kind::kNone);  // the time seeds the run
    EXPECT_EQ(Find(plain, "-b")->kind, Kind::kNone);
    EXPECT_EQ(Find(plain, "--local-bg")->kind, Kind::kNone);
    EXPECT_EQ(Find(plain, "-n")->integer, 2000);
    EXPECT_EQ(Find(plain, "-c")->number, 0.5);
    EXPECT_FALSE(Find(plain, "--word-start")->flag);

    // --accurate's preset shows in the options it sets.
    const std::vector<SummarySetting> accurate =
        SummarySettings(Parsed({"-i", "in.fa", "-S", "7", "-d", "-b", "bg.txt", "--accurate",
                                "--chains", "3", "--site-cost", "0.25"}));
    EXPECT_EQ(Find(accurate, "-S")->integer, 7);
    EXPECT_TRUE(Find(accurate, "-d")->flag);
    EXPECT_EQ(Find(accurate, "-b")->text, "bg.txt");
    EXPECT_TRUE(Find(accurate, "--accurate")->flag);
    EXPECT_TRUE(Find(accurate, "--word-start")->flag);
    EXPECT_TRUE(Find(accurate, "--mask-repeats")->flag);
    EXPECT_FALSE(Find(accurate, "--seq-bg")->flag);  // not with -b
    EXPECT_EQ(Find(accurate, "--site-cost")->number, 0.25);
    EXPECT_EQ(Find(accurate, "--chains")->integer, 3);
}
