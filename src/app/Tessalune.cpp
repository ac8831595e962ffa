#include "app/Tessalune.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Checkpoint.h"
#include "app/Destinations.h"
#include "app/OutputFolder.h"
#include "app/RunExecutor.h"
#include "app/RunPlan.h"
#include "app/SeedRun.h"
#include "app/SignificanceStep.h"
#include "core/FaultPoints.h"
#include "core/Messages.h"
#include "io/KeptInputs.h"
#include "kernel/VectorPath.h"
#include "settings/CommandLine.h"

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
    const RunPlan plan = PlanRuns(settings.execution);
    if (plan.checkpoint.empty()) return ExecutePlan(&settings, plan, outdir);
    CheckpointSource source;
    source.words.assign(argv, argv + argc);
    if (!InputChecksums(settings, &source.inputs)) return 1;
    return ExecutePlan(&settings, plan, outdir, &source);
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
    e.seed = BaseSeedOfRun(data.seed, data.runIndex, e.chains);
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
    CheckpointSource source;
    source.words = data.words;
    source.inputs = data.inputs;
    source.resume = &data;
    source.resumedFrom = path;
    return ExecutePlan(&settings, PlanRuns(e, ResumePoint{data.runIndex, data.hasState}), outdir,
                       &source);
}
