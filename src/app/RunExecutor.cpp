#include "app/RunExecutor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AccurateRuns.h"
#include "app/Chains.h"
#include "app/Destinations.h"
#include "app/OutputFolder.h"
#include "app/ProgressBar.h"
#include "app/SeedRun.h"
#include "app/SignificanceStep.h"
#include "core/FaultPoints.h"
#include "core/Messages.h"
#include "export/RunSummary.h"
#include "export/StandardFiles.h"
#include "export/SummaryWarnings.h"
#include "parallel/StopSignals.h"
#include "settings/CommandLine.h"
#include "settings/SummarySettings.h"

namespace {

int StoppedStatus(const CheckpointControl& control) {
    if (control.stopSignal() != 0) return 128 + control.stopSignal();
    return 1;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The planned run with settings (those --accurate chose, with its choice):
// the single seed run, the chains, or the adopted trial; then the judgement
// of its motifs and, with --outdir, its standard files. Returns 0, 1 when a
// results file could not be written, 2 when a chain failed, 128 + the
// signal (or 1) when the control stopped it, or kSetupFailed. With a
// control the run keeps checkpoints, continuing the state resume when given
// one.
int RunPlanned(const Settings& settings, const RunPlan& plan, const PlannedRun& run,
               OutputFolder* folder, CheckpointControl* control, const CheckpointData* resume,
               const AccurateChoice* accurate) {
    const std::string& outdir = settings.output.outdir;
    // With --outdir the classic files go into the folder under a relative -o name.
    const std::string outFile = ResultsFilePath(outdir, settings.output.outFile.CStr());
    RunSummary summary;
    summary.version = kVersionLine;
    summary.runIndex = run.index + 1;
    summary.runCount = plan.runCount;
    summary.resultsFile = ResultsFileFromFolder(outdir, settings.output.outFile.CStr());
    summary.localCoordinates = settings.output.localCoords;
    RunSummary* wanted = outdir.empty() ? nullptr : &summary;
    const auto replace = [folder] {
        if (folder) folder->ReplaceEarlierRun();
    };
    int status;
    if (accurate && accurate->adopted) {
        status = AdoptTrial(*accurate, outFile, &summary, replace);
    } else if (run.seeds.size() > 1) {
        status = RunChains(settings, plan, run, outFile, &summary, replace);
        if (status > 1 || status == kSetupFailed) return status;  // a chain failed: no results
    } else {
        ProgressBar bar(stderr, run.index + 1, plan.runCount, IsTerminal(stdout));
        ReplaceBeforeResults replaceControl(folder);
        SeedRequest request;
        request.seed = run.seeds[0];
        request.outFile = outFile;
        if (ProgressBarWanted(settings.output.quiet)) request.observers.push_back(&bar);
        request.summary = &summary;  // the significance step reads the motifs from it
        if (control) {
            const long long before =
                static_cast<long long>(run.index) * std::max(settings.model.maxIter, 0);
            control->BeginRun(run.index, before, wanted, resume);
            request.control = control;
        } else if (folder) {
            request.control = &replaceControl;
        }
        const SeedResult result = RunSeed(settings, request);
        if (result.end == RunEnd::kSetupFailed) return kSetupFailed;
        if (result.end == RunEnd::kStopped) return control ? StoppedStatus(*control) : 1;
        status = result.failedFiles ? 1 : 0;
    }
    JudgeRun(settings, &summary, accurate ? accurate->configurations : 1);
    if (accurate) summary.candidates = accurate->candidates;
    if (!wanted) return status;

    // The standard files of run r of several go into run_r inside the folder.
    std::string runDir = outdir;
    if (plan.runCount > 1) runDir = JoinPath(outdir, "run_" + std::to_string(run.index + 1));
    summary.settings = SummarySettings(settings);
    std::vector<std::string> failures;
    std::string reason;
    if (!MakeFolders(runDir, &reason)) {
        failures.push_back(runDir + ": " + reason);
    } else {
        WriteStandardFiles(summary, runDir, &failures);
        faults::Reached(faults::kStandard);
    }
    for (const std::string& warning : StandardFileWarnings(summary))
        msg::Warning("%s", warning.c_str());
    for (const std::string& failure : failures) {
        msg::ErrorLine("Cannot write results file %s", failure.c_str());
        status = 1;
    }
    return status;
}

// The planned run; with --accurate the configuration is chosen first (its
// trials seeded as the run) and the run made with it. Returns what
// RunPlanned returns, or what ChooseConfiguration returns when no choice
// was made.
int RunChosen(Settings* settings, const RunPlan& plan, const PlannedRun& run, OutputFolder* folder,
              CheckpointControl* control, const CheckpointData* resume) {
    if (!settings->accurate)
        return RunPlanned(*settings, plan, run, folder, control, resume, nullptr);
    AccurateChoice choice;
    const int chosen = ChooseConfiguration(settings, plan, run, control != nullptr, &choice);
    if (chosen != 0) return chosen;
    const int status = RunPlanned(choice.settings, plan, run, folder, control, resume, &choice);
    RemoveTrials(choice);
    return status;
}

}  // namespace

int ExecutePlan(Settings* settings, const RunPlan& plan, OutputFolder* folder,
                const CheckpointSource* source) {
    std::unique_ptr<CheckpointControl> control;
    if (!plan.checkpoint.empty()) {
        ExecutionSettings& e = settings->execution;
        e.seed = plan.baseSeed;
        e.useSeed = 1;
        const std::string results =
            ResultsFilePath(settings->output.outdir, settings->output.outFile.CStr());
        control = std::make_unique<CheckpointControl>(
            plan.checkpoint, e.checkpointMinutes, e.stopAfterIteration, source->words,
            source->inputs, std::vector<std::string>{results, results + "_modpr.txt"}, folder);
        stop::Catch();  // a stop signal saves the state and ends the run
    }
    int status = 0;
    for (std::size_t i = 0; i < plan.runs.size(); ++i) {
        const PlannedRun& run = plan.runs[i];
        const CheckpointData* resume = run.resumed && source ? source->resume : nullptr;
        const int result = RunChosen(settings, plan, run, folder, control.get(), resume);
        if (result == kSetupFailed) return 1;
        if (!control) {
            if (result > 1) return 1;  // a failed chain or trial ends the process
            if (result != 0) status = 1;
            continue;
        }
        if (result > 1) return result;
        if (control->failed()) return 1;
        if (result != 0) {
            if (FileExists(plan.checkpoint)) {
                std::fprintf(stderr,
                             "The run is kept in checkpoint %s: once the cause is mended, "
                             "continue it with --resume %s\n",
                             plan.checkpoint.c_str(), plan.checkpoint.c_str());
            }
            return 1;
        }
        // When this fails, the checkpoint of the run just written still continues it.
        if (i + 1 < plan.runs.size())
            control->SaveBetweenRuns(plan.runs[i + 1].index, plan.runs[i + 1].seeds[0]);
    }
    if (!control) return status;
    // A finished run leaves no checkpoint that could append its results again.
    std::remove(plan.checkpoint.c_str());
    if (!source->resumedFrom.empty() && source->resumedFrom != plan.checkpoint)
        std::remove(source->resumedFrom.c_str());
    return 0;
}
