#include "app/CommandLine.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/AccurateRuns.h"
#include "app/Chains.h"
#include "app/Checkpoint.h"
#include "app/ClassicOptions.h"
#include "app/Destinations.h"
#include "app/LongOptions.h"
#include "app/ObserverList.h"
#include "app/OutputFolder.h"
#include "app/ProgressBar.h"
#include "app/RunSettings.h"
#include "app/SignificanceStep.h"
#include "core/FaultPoints.h"
#include "core/Messages.h"
#include "export/RunSummary.h"
#include "export/StandardFiles.h"
#include "export/SummaryWarnings.h"
#include "io/KeptInputs.h"
#include "model/GibbsDP.h"
#include "model/InputFiles.h"

namespace {

// Integer value like atoi: the longest leading numeric prefix, 0 without one;
// values beyond the int range are clamped instead of wrapping. *exact tells
// whether the whole word was that number.
int IntValue(const char* text, bool* exact) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    *exact = end != text && *end == '\0' && errno == 0 && v >= INT_MIN && v <= INT_MAX;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string Quoted(const char* value) {
    return std::string("\"") + value + "\"";
}

// Whether word i is a long option that is not echoed (a testing aid) or its
// value: left out of the echoed command line, so a run stopped by one and
// resumed echoes the line of a run never stopped.
bool HiddenWord(int argc, char** argv, int i) {
    const LongOption* option = LongOptionOfWord(argv[i]);
    if (option) return !option->echoed;
    if (i <= 1 || i >= argc) return false;
    const std::string before = argv[i - 1];
    const LongOption* previous = LongOptionOfWord(before);
    return previous && !previous->echoed && previous->valueName &&
           before.find('=') == std::string::npos;
}

// The words of a command line that make the run: all but the program path
// and the options a resumed run may give anew (see LongOption), values
// included.
std::vector<std::string> RunWords(const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const LongOption* option = LongOptionOfWord(words[i]);
        if (option && option->resumeMayGive) {
            if (option->valueName && words[i].find('=') == std::string::npos) ++i;
            continue;
        }
        kept.push_back(words[i]);
    }
    return kept;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The input files of a run, each with the checksum of its bytes as read
// (once, kept for the runs); false with a message naming the file that
// cannot be read.
bool InputChecksums(const INPUTPARAMETER& param, std::vector<CheckpointInput>* inputs) {
    ReadInputsOnce(param);
    std::vector<std::string> paths = {param.seqFile.CStr()};
    if (param.useBgFile) paths.push_back(param.bgFile.CStr());
    if (param.readPWM) paths.push_back(param.pwmFile.CStr());
    if (!param.options.controlFile.empty()) paths.push_back(param.options.controlFile);
    for (const std::string& path : paths) {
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

std::vector<InputFile> InputFiles(const INPUTPARAMETER& param) {
    std::vector<InputFile> inputs = {{param.seqFile.CStr(), 'i'}};
    if (param.useBgFile) inputs.push_back({param.bgFile.CStr(), 'b'});
    if (param.readPWM) inputs.push_back({param.pwmFile.CStr(), 'M'});
    return inputs;
}

// Takes the --outdir folder (when given) and checks every destination of the
// runs before the first iteration; false after one line on standard error.
bool PrepareDestinations(const INPUTPARAMETER& param, OutputFolder* folder) {
    const std::string& outdir = param.options.outdir;
    const std::string outFile = param.outFile.CStr();
    std::string error;
    if (!outdir.empty()) {
        if (!folder->Open(outdir, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        folder->SetResultsName(ResultsFilePath(outdir, outFile) == outFile ? "" : outFile);
    }
    if (param.runCount <= 0) return true;  // no run writes anything
    RunOutputs outputs;
    outputs.resultsFile = ResultsFilePath(outdir, outFile);
    outputs.checkpoint = param.options.checkpoint;
    outputs.outdir = outdir;
    outputs.runCount = param.runCount;
    if (!CheckDestinations(outputs, InputFiles(param), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

void PrintReadme() {
    std::puts("\n******************************");
    std::puts(kBanner);
    std::puts("******************************");
    std::puts("\nUsage: ./Tessalune -i Seqfile (options)");
    std::puts(
        "Seqfile must be in FASTA format and each line in the file should contain no more "
        "than 10K characters\n");
    std::puts("Options:");
    std::fputs(ClassicOptionUsage().c_str(), stdout);
    std::fputs(LongOptionUsage().c_str(), stdout);
}

void SetDefaultParam(INPUTPARAMETER* param) {
    param->bothStrands = 1;
    param->independent = 0;
    param->fixModuleLength = 1;
    param->sampleParams = 0;
    param->outputBF = 0;
    param->useBgFile = 0;
    param->readPWM = 0;
    param->seqFile = "";
    param->bgFile = "";
    param->outFile = "Output.txt";
    param->pwmFile = "";
    param->maxIter = 2000;
    param->motifCount = 3;
    param->minWidth = 10;
    param->maxWidth = 14;
    param->moduleLength = 200;
    param->runCount = 1;
    param->threshold = 0.5;
    param->useSeed = 0;
    param->seed = 0;
    param->options = RunOptions();
}

// Every word, the program path included, is echoed into cmdLine. Long
// options ("--name" and their value words) are applied first and skipped by
// the classic parse. Only the second character of a classic word beginning
// with "-" names its option, and the value word is examined in its turn like
// any other word, so "-o -s" sets the results file to "-s" and also selects -s.
bool ParseInputParam(INPUTPARAMETER* param, int argc, char** argv, CString* error,
                     bool* longOptionError) {
    if (longOptionError) *longOptionError = false;
    std::vector<bool> consumed;
    std::string longError;
    if (!ParseLongOptions(argc, argv, &param->options, &consumed, &longError)) {
        *error = longError.c_str();
        if (longOptionError) *longOptionError = true;
        return false;
    }
    if (argc == 2 && std::strcmp(argv[1], "-h") == 0) param->options.help = true;
    std::vector<std::string>& notes = param->parseWarnings;
    notes.clear();
    param->cmdLine = CString(kBanner) + "\n";
    bool valueWord = false;     // word i is the value of the option before it
    bool afterUnknown = false;  // word i follows an unknown option letter
    for (int i = 0; i < argc; ++i) {
        if (!HiddenWord(argc, argv, i)) param->cmdLine = param->cmdLine + argv[i] + " ";
        const char* word = argv[i];
        const bool isValue = valueWord;
        const bool strayAllowed = afterUnknown;
        valueWord = afterUnknown = false;
        if (i == 0 || consumed[i]) continue;
        if (word[0] != '-' || word[1] == '\0') {
            if (!isValue && !strayAllowed)
                notes.push_back("the word " + Quoted(word) +
                                " is neither an option nor an option's value: ignored");
            continue;
        }
        const char option = word[1];
        const ClassicOption* known = FindClassicOption(option);
        if (isValue && known)
            notes.push_back("the value " + Quoted(word) + " of " + Quoted(argv[i - 1]) +
                            " is also read as option -" + option);
        if (!known) {  // a value word like "-5" is only a value
            if (!isValue) notes.push_back("unknown option " + Quoted(word) + " ignored");
            afterUnknown = !isValue;
            continue;
        }
        if (word[2] != '\0')
            notes.push_back(Quoted(word) + " is read as -" + std::string(1, option) +
                            (known->valueName ? ", its value from the next word" : ""));
        const char* value = nullptr;
        if (known->valueName) {
            if (i + 1 >= argc || consumed[i + 1]) {
                *error = CString("Option -") + CString(option) + " needs a value!";
                return false;
            }
            value = argv[i + 1];
            valueWord = true;
        }
        const std::string head = value ? std::string("-") + option + " " + Quoted(value) : "";
        bool exact = true;
        int* integer = nullptr;
        switch (option) {
            case 'i':
                param->seqFile = value;
                break;
            case 'o':
                param->outFile = value;
                break;
            case 'n':
                integer = &param->maxIter;
                break;
            case 'N':
                integer = &param->runCount;
                break;
            case 'r':
                param->bothStrands = value[0] == '0' ? 0 : 1;
                if (std::strcmp(value, "0") != 0 && std::strcmp(value, "1") != 0)
                    notes.push_back(
                        head + " is read as " +
                        (param->bothStrands ? "1 (both strands)" : "0 (forward strand only)"));
                break;
            case 'K':
                integer = &param->motifCount;
                break;
            case 'L':
                integer = &param->moduleLength;
                break;
            case 'w':
                integer = &param->minWidth;
                break;
            case 'W':
                integer = &param->maxWidth;
                break;
            case 'b':
                param->useBgFile = 1;
                param->bgFile = value;
                break;
            case 'c': {
                char* end = nullptr;
                param->threshold = std::strtod(value, &end);
                const double c = param->threshold;
                char used[64];
                std::snprintf(used, sizeof used, "%g", c);
                if (end == value || *end != '\0')
                    notes.push_back(head + " is read as " + used + " (a number is expected)");
                if (c != c)
                    notes.push_back(head +
                                    ": the threshold is not a number, so no site reaches it");
                else if (!(c >= 0.0 && c <= 1.0))
                    notes.push_back(head + ": the threshold " + used +
                                    " is outside 0 to 1 (the share of the recorded iterations a "
                                    "site must reach)");
                break;
            }
            case 'M':
                param->readPWM = 1;
                param->pwmFile = value;
                break;
            case 'S': {
                char* end = nullptr;
                errno = 0;
                const long long seed = std::strtoll(value, &end, 10);
                param->useSeed = 1;
                param->seed = static_cast<unsigned int>(seed);
                if (end == value || *end != '\0' || errno != 0 || seed < 0 || seed > UINT_MAX)
                    notes.push_back(head + " is read as seed " + std::to_string(param->seed) +
                                    " (a whole number from 0 to 4294967295 is expected)");
                break;
            }
            case 'P':
                param->sampleParams = 1;
                break;
            case 's':
                param->independent = 1;
                break;
            case 'd':
                param->fixModuleLength = 0;
                break;
            case 'B':
                param->outputBF = 1;
                break;
            case 'h':
                if (argc != 2) notes.push_back("-h shows the usage text only alone: ignored");
                break;
            default:
                break;
        }
        if (integer) {
            *integer = IntValue(value, &exact);
            if (!exact)
                notes.push_back(head + " is read as " + std::to_string(*integer) +
                                " (a whole number is expected)");
        }
    }
    if (param->maxIter < 0)
        notes.push_back("-n " + std::to_string(param->maxIter) + ": no iteration is run");
    if (param->runCount <= 0)
        notes.push_back("-N " + std::to_string(param->runCount) + ": no run is made");
    if (param->minWidth > param->maxWidth)
        notes.push_back("-w " + std::to_string(param->minWidth) + " is above -W " +
                        std::to_string(param->maxWidth) + ": every motif starts at width " +
                        std::to_string(param->maxWidth));
    return true;
}

const char* CheckInputParam(const INPUTPARAMETER& param) {
    if (param.minWidth < 5 || param.maxWidth > 40) return "input motif width range error!";
    if (param.motifCount <= 0) return "Input number of transcription factors error!";
    if (param.moduleLength < param.minWidth) return "Input module length too small!";
    return nullptr;
}

void ConfigureSampler(CGibbsDP& sampler, const INPUTPARAMETER* param) {
    sampler.cmdLine = param->cmdLine;
    sampler.seqFile = param->seqFile;
    sampler.outFile = param->outFile;
    sampler.bgFile = param->bgFile;
    sampler.pwmFile = param->pwmFile;
    sampler.motifCount = param->motifCount;
    sampler.moduleLength = param->moduleLength;
    sampler.minWidth = param->minWidth;
    sampler.maxWidth = param->maxWidth;
    sampler.maxIter = param->maxIter;
    sampler.bothStrands = param->bothStrands;
    sampler.independent = param->independent;
    sampler.fixModuleLength = param->fixModuleLength;
    sampler.sampleParams = param->sampleParams;
    sampler.outputBF = param->outputBF;
    sampler.useBgFile = param->useBgFile;
    sampler.readPWM = param->readPWM;
    sampler.threshold = param->threshold;
    sampler.options = param->options;
    sampler.burnIn = static_cast<int>(sampler.maxIter * 0.7);
}

void ReadInputsOnce(const INPUTPARAMETER& param) {
    CGibbsDP reader;
    ConfigureSampler(reader, &param);
    ReadInputFiles(reader);
}

unsigned int BaseSeed(const INPUTPARAMETER* param) {
    return param->useSeed ? param->seed : static_cast<unsigned int>(std::time(nullptr));
}

void ApplyAccuratePreset(INPUTPARAMETER* param) {
    RunOptions& o = param->options;
    if (!o.accurate) return;
    if (param->independent) {
        if (o.localBgWindow == 0 && !param->useBgFile && !o.sequenceBackground)
            o.localBgWindow = 50;
        return;
    }
    if (!param->readPWM) o.wordStart = true;
    if (!o.siteCostGiven) o.siteCost = 0.5;
    o.maskRepeats = true;
    if (o.localBgWindow == 0 && !param->useBgFile) o.sequenceBackground = true;
}

int RunModSampling(INPUTPARAMETER* param, int runIndex, OutputFolder* folder,
                   CheckpointControl* control, const CheckpointData* resume,
                   const AccurateChoice* accurate) {
    if (param->options.accurate && !accurate)
        return RunAccurate(param, runIndex, folder, control, resume);
    // Repeated runs get distinct seeds, so runs started in the same second differ.
    const unsigned int seed = BaseSeed(param) + static_cast<unsigned int>(runIndex);
    const std::string& outdir = param->options.outdir;
    // With --outdir the classic files go into the folder under a relative -o name.
    const std::string outFile = ResultsFilePath(outdir, param->outFile.CStr());
    RunSummary summary;
    summary.version = kVersionLine;
    summary.runIndex = runIndex + 1;
    summary.runCount = param->runCount;
    summary.resultsFile = ResultsFileFromFolder(outdir, param->outFile.CStr());
    RunSummary* wanted = outdir.empty() ? nullptr : &summary;
    int status;
    if (accurate && accurate->adopted) {
        status = AdoptTrial(*accurate, outFile, &summary, [folder] {
            if (folder) folder->ReplaceEarlierRun();
        });
    } else if (param->options.chains > 1) {
        status = RunChains(param, runIndex, outFile, &summary, [folder] {
            if (folder) folder->ReplaceEarlierRun();
        });
        if (status > 1) return status;  // a chain failed: no results
    } else {
        CGibbsDP sampler;
        ConfigureSampler(sampler, param);
        sampler.seed = seed;
        sampler.outFile = outFile.c_str();
        ObserverList observers;
        ProgressBar bar(stderr, runIndex + 1, param->runCount, IsTerminal(stdout));
        if (ProgressBarWanted(param->options)) observers.Add(&bar);
        SummaryRecorder recorder(&summary);
        observers.Add(&recorder);  // the significance step reads the motifs from it
        ReplaceBeforeResults replace(folder);
        RunControl* runControl = control;
        if (control) {
            const long long before = static_cast<long long>(runIndex) * std::max(param->maxIter, 0);
            control->BeginRun(runIndex, before, wanted, resume);
        } else if (folder) {
            runControl = &replace;
        }
        if (!sampler.DataAugmentation(observers.Empty() ? nullptr : &observers, runControl))
            return control ? StoppedStatus(*control) : 1;
        status = sampler.failedFiles.empty() ? 0 : 1;
    }
    JudgeRun(*param, &summary, accurate ? accurate->configurations : 1);
    if (accurate) summary.candidates = accurate->candidates;
    if (!wanted) return status;

    // The standard files of run r of several go into run_r inside the folder.
    std::string runDir = outdir;
    if (param->runCount > 1) runDir = JoinPath(outdir, "run_" + std::to_string(runIndex + 1));
    summary.settings = RunSettings(*param);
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
    INPUTPARAMETER param;
    SetDefaultParam(&param);
    CString error;
    bool longOptionError = false;
    bool parsed = ParseInputParam(&param, argc, argv, &error, &longOptionError);
    msg::SetQuiet(param.options.quiet);
    if (!parsed) {
        if (longOptionError) {
            std::fprintf(stderr, "%s\n", error.CStr());
        } else {
            msg::ErrorLine("%s", error.CStr());
        }
        return 1;
    }
    faults::Arm(param.options.killAt);
    for (const std::string& warning : param.parseWarnings) msg::Warning("%s", warning.c_str());
    if (!param.options.resume.empty()) return ResumeRun(param, argc, argv);
    if (param.options.help) {
        PrintReadme();
        return 0;
    }
    if (param.options.version) {
        std::puts(kVersionLine);
        return 0;
    }
    if (const char* message = CheckInputParam(param)) {
        msg::ErrorLine("%s", message);
        return 1;
    }
    if (param.options.sequenceBackground && (param.options.localBgWindow > 0 || param.useBgFile)) {
        std::fputs("Option --seq-bg cannot be combined with --local-bg or a background file (-b)\n",
                   stderr);
        return 1;
    }
    if (param.options.localBgWindow > 0 && param.useBgFile) {
        std::fputs("Option --local-bg cannot be combined with a background file (-b)\n", stderr);
        return 1;
    }
    if (param.options.wordStart && param.readPWM) {
        std::fputs("Option --word-start cannot be combined with a matrix file (-M)\n", stderr);
        return 1;
    }
    if (!CheckControlOption(param)) return 1;
    if (param.options.stopAfterIteration > 0 && param.options.checkpoint.empty()) {
        std::fputs("Option --stop-after-iteration needs --checkpoint\n", stderr);
        return 1;
    }
    if (!param.options.checkpoint.empty() && param.options.chains > 1) {
        std::fputs("Option --checkpoint cannot be combined with --chains\n", stderr);
        return 1;
    }
    // A file size limit makes a write fail (and be cut back), not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    OutputFolder folder;
    if (!PrepareDestinations(param, &folder)) return 1;
    OutputFolder* outdir = param.options.outdir.empty() ? nullptr : &folder;
    if (outdir) folder.SetReplacePending(folder.HoldsEarlierRun());
    if (param.options.checkpoint.empty()) {
        int status = 0;
        for (int r = 0; r < param.runCount; ++r) {
            const int result = RunModSampling(&param, r, outdir);
            if (result > 1) return 1;  // a failed chain ends the process
            if (result != 0) status = 1;
        }
        return status;
    }
    std::vector<CheckpointInput> inputs;
    if (!InputChecksums(param, &inputs)) return 1;
    return CheckpointedRuns(param, std::vector<std::string>(argv, argv + argc), inputs, 0, nullptr,
                            outdir, "");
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
int CheckpointedRuns(INPUTPARAMETER& param, const std::vector<std::string>& words,
                     const std::vector<CheckpointInput>& inputs, int firstRun,
                     const CheckpointData* resume, OutputFolder* folder,
                     const std::string& resumedFrom) {
    // One base seed for all runs, so a checkpoint between runs knows the next seed.
    param.seed = BaseSeed(&param);
    param.useSeed = 1;
    const std::string& path = param.options.checkpoint;
    const std::string results = ResultsFilePath(param.options.outdir, param.outFile.CStr());
    CheckpointControl control(path, param.options.checkpointMinutes,
                              param.options.stopAfterIteration, words, inputs,
                              {results, results + "_modpr.txt"}, folder);
    CatchStopSignals();
    for (int r = firstRun; r < param.runCount; ++r) {
        const int result =
            RunModSampling(&param, r, folder, &control, r == firstRun ? resume : nullptr);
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
        if (r + 1 < param.runCount)
            control.SaveBetweenRuns(r + 1, param.seed + static_cast<unsigned int>(r + 1));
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
int ResumeRun(const INPUTPARAMETER& given, int argc, char** argv) {
    const std::string& path = given.options.resume;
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
    INPUTPARAMETER param;
    SetDefaultParam(&param);
    std::vector<char*> stored;
    for (const std::string& word : data.words) stored.push_back(const_cast<char*>(word.c_str()));
    CString error;
    if (data.words.empty() ||
        !ParseInputParam(&param, static_cast<int>(stored.size()), stored.data(), &error) ||
        CheckInputParam(param) != nullptr || data.runIndex < 0 || data.runIndex >= param.runCount) {
        std::fprintf(stderr, "Checkpoint %s holds a command line that does not run\n",
                     path.c_str());
        return 1;
    }
    std::vector<CheckpointInput> inputs;
    if (!InputChecksums(param, &inputs)) return 1;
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
    if (given.options.threads > 0) param.options.threads = given.options.threads;
    if (given.options.quiet) param.options.quiet = true;
    param.options.checkpoint = path;
    msg::SetQuiet(param.options.quiet);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--checkpoint", 12) == 0) {
            if (std::strncmp(argv[i], "--checkpoint-every", 18) == 0)
                param.options.checkpointMinutes = given.options.checkpointMinutes;
            else
                param.options.checkpoint = given.options.checkpoint;
        }
    }
    param.options.stopAfterIteration = 0;
    param.options.resume.clear();
    param.useSeed = 1;
    param.seed = data.seed - static_cast<unsigned int>(data.runIndex);
    std::signal(SIGXFSZ, SIG_IGN);
    OutputFolder folder;
    if (!PrepareDestinations(param, &folder)) return 1;
    OutputFolder* outdir = param.options.outdir.empty() ? nullptr : &folder;
    // The same run goes on: an earlier run's files still to be replaced are
    // replaced when its results are written, and results files inside the
    // folder then need no cutting back.
    folder.SetReplacePending(outdir && data.replacePending);
    const std::string results = ResultsFilePath(param.options.outdir, param.outFile.CStr());
    if (!(folder.ReplacePending() && results != param.outFile.CStr()) &&
        !CutBackResults(path, data, &reason)) {
        std::fprintf(stderr, "Cannot resume from checkpoint %s: %s\n", path.c_str(),
                     reason.c_str());
        return 1;
    }
    return CheckpointedRuns(param, data.words, data.inputs, data.runIndex,
                            data.hasState ? &data : nullptr, outdir, path);
}
