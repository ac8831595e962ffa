#include "app/Tessalune.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/AccurateRuns.h"
#include "app/Chains.h"
#include "app/Checkpoint.h"
#include "app/Destinations.h"
#include "app/ObserverList.h"
#include "app/OutputFolder.h"
#include "app/ProgressBar.h"
#include "app/SignificanceStep.h"
#include "app/SummaryRecorder.h"
#include "core/FaultPoints.h"
#include "core/Messages.h"
#include "export/RunSummary.h"
#include "export/StandardFiles.h"
#include "export/SummaryWarnings.h"
#include "io/KeptInputs.h"
#include "kernel/VectorPath.h"
#include "model/InputFiles.h"
#include "parallel/StopSignals.h"
#include "settings/CommandLine.h"
#include "settings/SummarySettings.h"

namespace {

// --kernel-path: the path of the --fast kernel ("" leaves the best the
// processor has). Every path gives the same bits.
void UseKernelPath(const std::string& name) {
    if (name == "scalar") kernel::UsePath(kernel::Path::kScalar);
    if (name == "sse2") kernel::UsePath(kernel::Path::kSse2);
    if (name == "avx2") kernel::UsePath(kernel::Path::kAvx2);
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The input files of a run: the sequences, then the background file (-b),
// the matrix file (-M) and the control file, when given.
std::vector<std::string> InputPaths(const Settings& settings) {
    std::vector<std::string> paths = {settings.input.seqFile.CStr()};
    const ModelSettings& m = settings.model;
    if (m.background.kind == BackgroundKind::kFile) paths.push_back(m.background.file);
    if (m.start.kind == StartKind::kMatrixFile) paths.push_back(m.start.file);
    if (!settings.input.controlFile.empty()) paths.push_back(settings.input.controlFile);
    return paths;
}

// The input files of a run, each with the checksum of its bytes as read
// (once, kept for the runs); false with a message naming the file that
// cannot be read or used.
bool InputChecksums(const Settings& settings, std::vector<CheckpointInput>* inputs) {
    if (!ReadInputsOnce(settings)) return false;
    for (const std::string& path : InputPaths(settings)) {
        CheckpointInput input;
        input.path = path;
        if (!io::KeptChecksum(path, &input.checksum)) {
            std::fprintf(stderr, "Cannot read input file %s for its checksum\n", path.c_str());
            return false;
        }
        inputs->push_back(input);
    }
    return true;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<InputFile> InputFiles(const Settings& settings) {
    std::vector<InputFile> inputs = {{settings.input.seqFile.CStr(), 'i'}};
    const ModelSettings& m = settings.model;
    if (m.background.kind == BackgroundKind::kFile) inputs.push_back({m.background.file, 'b'});
    if (m.start.kind == StartKind::kMatrixFile) inputs.push_back({m.start.file, 'M'});
    return inputs;
}

// Takes the --outdir folder (when given) and checks every destination of the
// runs before the first iteration; false after one line on standard error.
bool PrepareDestinations(const Settings& settings, OutputFolder* folder) {
    const std::string& outdir = settings.output.outdir;
    const std::string outFile = settings.output.outFile.CStr();
    std::string error;
    if (!outdir.empty()) {
        if (!folder->Open(outdir, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        folder->SetResultsName(ResultsFilePath(outdir, outFile) == outFile ? "" : outFile);
    }
    if (settings.execution.runCount <= 0) return true;  // no run writes anything
    RunOutputs outputs;
    outputs.resultsFile = ResultsFilePath(outdir, outFile);
    outputs.checkpoint = settings.execution.checkpoint;
    outputs.outdir = outdir;
    outputs.runCount = settings.execution.runCount;
    if (!CheckDestinations(outputs, InputFiles(settings), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

RunSetup RunSetupOf(const Settings& settings) {
    RunSetup setup;
    setup.source.seqFile = settings.input.seqFile;
    setup.source.threads = RunThreads(settings.execution);
    setup.source.maxMemory = settings.execution.maxMemory;
    setup.outFile = settings.output.outFile;
    setup.cmdLine = settings.cmdLine;
    return setup;
}

bool ReadInputsOnce(const Settings& settings) {
    SetupError error;
    if (ReadInputFiles(settings.model, RunSetupOf(settings).source, &error)) return true;
    PrintSetupError(error);
    return false;
}

int RunModSampling(Settings* settings, int runIndex, OutputFolder* folder,
                   CheckpointControl* control, const CheckpointData* resume,
                   const AccurateChoice* accurate) {
    if (settings->accurate && !accurate)
        return RunAccurate(settings, runIndex, folder, control, resume);
    // Repeated runs get distinct seeds, so runs started in the same second differ.
    const unsigned int seed = BaseSeed(settings->execution) + static_cast<unsigned int>(runIndex);
    const std::string& outdir = settings->output.outdir;
    // With --outdir the classic files go into the folder under a relative -o name.
    const std::string outFile = ResultsFilePath(outdir, settings->output.outFile.CStr());
    RunSummary summary;
    summary.version = kVersionLine;
    summary.runIndex = runIndex + 1;
    summary.runCount = settings->execution.runCount;
    summary.resultsFile = ResultsFileFromFolder(outdir, settings->output.outFile.CStr());
    summary.localCoordinates = settings->output.localCoords;
    RunSummary* wanted = outdir.empty() ? nullptr : &summary;
    int status;
    if (accurate && accurate->adopted) {
        status = AdoptTrial(*accurate, outFile, &summary, [folder] {
            if (folder) folder->ReplaceEarlierRun();
        });
    } else if (settings->execution.chains > 1) {
        status = RunChains(*settings, runIndex, outFile, &summary, [folder] {
            if (folder) folder->ReplaceEarlierRun();
        });
        if (status > 1 || status == kSetupFailed) return status;  // a chain failed: no results
    } else {
        RunSetup setup = RunSetupOf(*settings);
        setup.seed = seed;
        setup.outFile = outFile.c_str();
        SamplingRun run(settings->model, std::move(setup));
        ObserverList observers;
        ProgressBar bar(stderr, runIndex + 1, settings->execution.runCount, IsTerminal(stdout));
        if (ProgressBarWanted(settings->output.quiet)) observers.Add(&bar);
        SummaryRecorder recorder(&summary);
        observers.Add(&recorder);  // the significance step reads the motifs from it
        ReplaceBeforeResults replace(folder);
        RunControl* runControl = control;
        if (control) {
            const long long before =
                static_cast<long long>(runIndex) * std::max(settings->model.maxIter, 0);
            control->BeginRun(runIndex, before, wanted, resume);
        } else if (folder) {
            runControl = &replace;
        }
        const RunEnd end =
            run.DataAugmentation(observers.Empty() ? nullptr : &observers, runControl);
        if (end == RunEnd::kSetupFailed) {
            PrintSetupError(run.setupError);
            return kSetupFailed;
        }
        if (end == RunEnd::kStopped) return control ? StoppedStatus(*control) : 1;
        status = run.failedFiles.empty() ? 0 : 1;
    }
    JudgeRun(*settings, &summary, accurate ? accurate->configurations : 1);
    if (accurate) summary.candidates = accurate->candidates;
    if (!wanted) return status;

    // The standard files of run r of several go into run_r inside the folder.
    std::string runDir = outdir;
    if (settings->execution.runCount > 1)
        runDir = JoinPath(outdir, "run_" + std::to_string(runIndex + 1));
    summary.settings = SummarySettings(*settings);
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

int RunTessalune(int argc, char** argv) {
    if (argc <= 1) {
        PrintReadme();
        return 0;
    }
    io::KeepInputs(true);  // every input is read once and serves every run
    Settings settings;
    SetDefaultSettings(&settings);
    CString error;
    bool longOptionError = false;
    bool parsed = ParseCommandLine(&settings, argc, argv, &error, &longOptionError);
    msg::SetQuiet(settings.output.quiet);
    if (!parsed) {
        if (longOptionError) {
            std::fprintf(stderr, "%s\n", error.CStr());
        } else {
            msg::ErrorLine("%s", error.CStr());
        }
        return 1;
    }
    faults::Arm(settings.execution.killAt);
    UseKernelPath(settings.execution.kernelPath);
    for (const std::string& warning : settings.parseWarnings) msg::Warning("%s", warning.c_str());
    if (!settings.execution.resume.empty()) return ResumeRun(settings, argc, argv);
    if (settings.help) {
        PrintReadme();
        return 0;
    }
    if (settings.version) {
        std::puts(kVersionLine);
        return 0;
    }
    SettingsFault fault;
    if (!CheckSettings(settings, ControlFileReadable, &fault)) {
        if (fault.classic) {
            msg::ErrorLine("%s", fault.message.c_str());
        } else {
            std::fprintf(stderr, "%s\n", fault.message.c_str());
        }
        return 1;
    }
    // A file size limit makes a write fail (and be cut back), not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    OutputFolder folder;
    if (!PrepareDestinations(settings, &folder)) return 1;
    OutputFolder* outdir = settings.output.outdir.empty() ? nullptr : &folder;
    if (outdir) folder.SetReplacePending(folder.HoldsEarlierRun());
    if (settings.execution.checkpoint.empty()) {
        int status = 0;
        for (int r = 0; r < settings.execution.runCount; ++r) {
            const int result = RunModSampling(&settings, r, outdir);
            if (result > 1 || result == kSetupFailed) return 1;  // a failed chain ends the process
            if (result != 0) status = 1;
        }
        return status;
    }
    std::vector<CheckpointInput> inputs;
    if (!InputChecksums(settings, &inputs)) return 1;
    return CheckpointedRuns(settings, std::vector<std::string>(argv, argv + argc), inputs, 0,
                            nullptr, outdir, "");
}

int StoppedStatus(const CheckpointControl& control) {
    if (control.stopSignal() != 0) return 128 + control.stopSignal();
    return 1;
}

// Runs firstRun .. runCount-1 with checkpoints, the first continuing the
// state resume when given. A stop ends the process with 128 + the signal.
// Once a run's results are all written, the checkpoint moves on to the start
// of the next run; after the last run it is removed (with the checkpoint the
// run was resumed from). A run whose results cannot be written ends the
// runs and keeps its checkpoint.
int CheckpointedRuns(Settings& settings, const std::vector<std::string>& words,
                     const std::vector<CheckpointInput>& inputs, int firstRun,
                     const CheckpointData* resume, OutputFolder* folder,
                     const std::string& resumedFrom) {
    // One base seed for all runs, so a checkpoint between runs knows the next seed.
    ExecutionSettings& e = settings.execution;
    e.seed = BaseSeed(e);
    e.useSeed = 1;
    const std::string& path = e.checkpoint;
    const std::string results =
        ResultsFilePath(settings.output.outdir, settings.output.outFile.CStr());
    CheckpointControl control(path, e.checkpointMinutes, e.stopAfterIteration, words, inputs,
                              {results, results + "_modpr.txt"}, folder);
    stop::Catch();  // a stop signal saves the state and ends the run
    for (int r = firstRun; r < e.runCount; ++r) {
        const int result =
            RunModSampling(&settings, r, folder, &control, r == firstRun ? resume : nullptr);
        if (result == kSetupFailed) return 1;
        if (result > 1) return result;
        if (control.failed()) return 1;
        if (result != 0) {
            if (FileExists(path)) {
                std::fprintf(stderr,
                             "The run is kept in checkpoint %s: once the cause is mended, "
                             "continue it with --resume %s\n",
                             path.c_str(), path.c_str());
            }
            return 1;
        }
        // When this fails, the checkpoint of the run just written still continues it.
        if (r + 1 < e.runCount)
            control.SaveBetweenRuns(r + 1, e.seed + static_cast<unsigned int>(r + 1));
    }
    // A finished run leaves no checkpoint that could append its results again.
    std::remove(path.c_str());
    if (!resumedFrom.empty() && resumedFrom != path) std::remove(resumedFrom.c_str());
    return 0;
}

// --resume FILE: the run stored in FILE, continued with the options of its
// own command line; --threads, --quiet, --checkpoint and --checkpoint-every
// may be given anew, any other option must repeat the stored ones. The state
// is saved to FILE (or to the --checkpoint given anew), and the results files
// are first cut back to where they ended when FILE was written.
int ResumeRun(const Settings& given, int argc, char** argv) {
    const std::string& path = given.execution.resume;
    CheckpointData data;
    std::string reason;
    if (!LoadCheckpoint(path, &data, &reason)) {
        std::fprintf(stderr, "Cannot resume from checkpoint %s: %s\n", path.c_str(),
                     reason.c_str());
        return 1;
    }
    if (data.toolVersion != kVersionLine) {
        std::fprintf(stderr, "Checkpoint %s was written by %s, not %s\n", path.c_str(),
                     data.toolVersion.c_str(), kVersionLine);
        return 1;
    }
    const std::vector<std::string> now = RunWords(std::vector<std::string>(argv, argv + argc));
    const std::vector<std::string> then = RunWords(data.words);
    if (!now.empty() && now != then) {
        std::fprintf(stderr, "Checkpoint %s was made with other options: %s\n", path.c_str(),
                     Joined(then).c_str());
        return 1;
    }
    Settings settings;
    SetDefaultSettings(&settings);
    std::vector<char*> stored;
    for (const std::string& word : data.words) stored.push_back(const_cast<char*>(word.c_str()));
    CString error;
    if (data.words.empty() ||
        !ParseCommandLine(&settings, static_cast<int>(stored.size()), stored.data(), &error) ||
        CheckClassicSettings(settings) != nullptr || data.runIndex < 0 ||
        data.runIndex >= settings.execution.runCount) {
        std::fprintf(stderr, "Checkpoint %s holds a command line that does not run\n",
                     path.c_str());
        return 1;
    }
    std::vector<CheckpointInput> inputs;
    if (!InputChecksums(settings, &inputs)) return 1;
    if (inputs.size() != data.inputs.size()) {
        std::fprintf(stderr, "Checkpoint %s was made with other input files\n", path.c_str());
        return 1;
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].path != data.inputs[i].path ||
            inputs[i].checksum != data.inputs[i].checksum) {
            std::fprintf(stderr,
                         "Checkpoint %s does not match input file %s: its checksum differs\n",
                         path.c_str(), inputs[i].path.c_str());
            return 1;
        }
    }
    ExecutionSettings& e = settings.execution;
    if (given.execution.threads > 0) e.threads = given.execution.threads;
    if (given.output.quiet) settings.output.quiet = true;
    e.checkpoint = path;
    msg::SetQuiet(settings.output.quiet);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--checkpoint", 12) == 0) {
            if (std::strncmp(argv[i], "--checkpoint-every", 18) == 0)
                e.checkpointMinutes = given.execution.checkpointMinutes;
            else
                e.checkpoint = given.execution.checkpoint;
        }
    }
    e.stopAfterIteration = 0;
    e.resume.clear();
    e.useSeed = 1;
    e.seed = data.seed - static_cast<unsigned int>(data.runIndex);
    std::signal(SIGXFSZ, SIG_IGN);
    OutputFolder folder;
    if (!PrepareDestinations(settings, &folder)) return 1;
    OutputFolder* outdir = settings.output.outdir.empty() ? nullptr : &folder;
    // The same run goes on: an earlier run's files still to be replaced are
    // replaced when its results are written, and results files inside the
    // folder then need no cutting back.
    folder.SetReplacePending(outdir && data.replacePending);
    const std::string results =
        ResultsFilePath(settings.output.outdir, settings.output.outFile.CStr());
    if (!(folder.ReplacePending() && results != settings.output.outFile.CStr()) &&
        !CutBackResults(path, data, &reason)) {
        std::fprintf(stderr, "Cannot resume from checkpoint %s: %s\n", path.c_str(),
                     reason.c_str());
        return 1;
    }
    return CheckpointedRuns(settings, data.words, data.inputs, data.runIndex,
                            data.hasState ? &data : nullptr, outdir, path);
}
