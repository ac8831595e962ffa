// The plan of a process's runs: which runs of -N it makes, with which seed
// for each chain, and where a resumed process starts (and that it counts
// from the same base seed as the process it continues).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/RunPlan.h"

namespace {

struct Planned {
    int index;
    std::vector<unsigned int> seeds;
    bool resumed;
};

struct PlanCase {
    std::string name;
    int runCount;
    int chains;
    std::string checkpoint;
    ResumePoint resume;
    std::vector<Planned> runs;
};

void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.name;
}

class RunPlans : public testing::TestWithParam<PlanCase> {};

TEST_P(RunPlans, HoldTheRunsAndSeedsOfTheSettings) {
    const PlanCase& c = GetParam();
    ExecutionSettings e;
    e.useSeed = 1;
    e.seed = 7;
    e.runCount = c.runCount;
    e.chains = c.chains;
    e.threads = 3;
    e.checkpoint = c.checkpoint;
    const RunPlan plan = PlanRuns(e, c.resume);
    EXPECT_EQ(plan.runCount, c.runCount);
    EXPECT_EQ(plan.chains, c.chains);
    EXPECT_EQ(plan.threads, 3);
    EXPECT_EQ(plan.checkpoint, c.checkpoint);
    EXPECT_EQ(plan.firstRun, c.resume.run);
    ASSERT_EQ(plan.runs.size(), c.runs.size());
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        EXPECT_EQ(plan.runs[i].index, c.runs[i].index) << "run " << i;
        EXPECT_EQ(plan.runs[i].seeds, c.runs[i].seeds) << "run " << i;
        EXPECT_EQ(plan.runs[i].resumed, c.runs[i].resumed) << "run " << i;
        // a process resumed in this run from its recorded seed plans the same seeds
        EXPECT_EQ(BaseSeedOfRun(plan.runs[i].seeds[0], plan.runs[i].index, c.chains), 7u)
            << "run " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunPlans,
    testing::Values(
        PlanCase{"one_run", 1, 1, "", {}, {{0, {7}, false}}},
        PlanCase{"three_runs", 3, 1, "", {}, {{0, {7}, false}, {1, {8}, false}, {2, {9}, false}}},
        PlanCase{"one_run_two_chains", 1, 2, "", {}, {{0, {7, 8}, false}}},
        PlanCase{"three_runs_two_chains",
                 3,
                 2,
                 "",
                 {},
                 {{0, {7, 8}, false}, {1, {9, 10}, false}, {2, {11, 12}, false}}},
        PlanCase{"no_run", 0, 1, "", {}, {}},
        PlanCase{"checkpointed",
                 3,
                 1,
                 "state.ck",
                 {},
                 {{0, {7}, false}, {1, {8}, false}, {2, {9}, false}}},
        PlanCase{
            "resumed_inside_run_2", 3, 1, "state.ck", {1, true}, {{1, {8}, true}, {2, {9}, false}}},
        PlanCase{"resumed_between_runs", 3, 1, "state.ck", {2, false}, {{2, {9}, false}}},
        PlanCase{"resumed_in_the_only_run", 1, 1, "state.ck", {0, true}, {{0, {7}, true}}},
        PlanCase{"resumed_with_chains",
                 3,
                 2,
                 "state.ck",
                 {1, true},
                 {{1, {9, 10}, true}, {2, {11, 12}, false}}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

// Without -S the base seed is the time, read once: every run counts from it,
// so runs started in the same second still differ and a checkpoint between
// runs knows the next seed.
TEST(RunPlan, ReadsTheTimeSeedOnce) {
    ExecutionSettings e;
    e.runCount = 3;
    e.chains = 2;
    const RunPlan plan = PlanRuns(e);
    ASSERT_EQ(plan.runs.size(), 3u);
    for (const PlannedRun& run : plan.runs) {
        ASSERT_EQ(run.seeds.size(), 2u);
        EXPECT_EQ(run.seeds[0], plan.baseSeed + 2u * static_cast<unsigned int>(run.index));
        EXPECT_EQ(run.seeds[1], run.seeds[0] + 1u);
    }
}

}  // namespace
