#include "app/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/Chains.h"
#include "app/Checkpoint.h"
#include "app/LongOptions.h"
#include "app/ObserverList.h"
#include "app/ProgressBar.h"
#include "app/SignificanceStep.h"
#include "export/RunSummary.h"
#include "export/StandardFiles.h"
#include "model/GibbsDP.h"

namespace {

// Integer value like atoi: the longest leading numeric prefix, 0 without one;
// values beyond the int range are clamped instead of wrapping.
int IntValue(const char* text) {
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double RealValue(const char* text) {
    return std::strtod(text, nullptr);
}

bool TakesValue(char option) {
    switch (option) {
        case 'i':
        case 'o':
        case 'n':
        case 'N':
        case 'r':
        case 'K':
        case 'L':
        case 'w':
        case 'W':
        case 'b':
        case 'c':
        case 'M':
        case 'S':
            return true;
        default:
            return false;
    }
}

// Whether word i is the testing aid --stop-after-iteration or its value: left
// out of the echoed command line, so a run stopped by it and resumed echoes
// the line of a run never stopped.
bool HiddenWord(int argc, char** argv, int i) {
    const char* kStop = "--stop-after-iteration";
    if (std::strcmp(argv[i], kStop) == 0) return true;
    if (std::strncmp(argv[i], kStop, std::strlen(kStop)) == 0 && argv[i][std::strlen(kStop)] == '=')
        return true;
    return i > 0 && i < argc && std::strcmp(argv[i - 1], kStop) == 0;
}

// The words of a command line that make the run: all but the program path
// and the options a resumed run may give anew (--resume, --threads,
// --checkpoint, --checkpoint-every, --quiet, the testing aid), values included.
std::vector<std::string> RunWords(const std::vector<std::string>& words) {
    static const char* kFree[] = {"resume",           "threads", "checkpoint",
                                  "checkpoint-every", "quiet",   "stop-after-iteration"};
    std::vector<std::string> kept;
    for (std::size_t i = 1; i < words.size(); ++i) {
        bool free = false;
        if (words[i].compare(0, 2, "--") == 0) {
            const std::string name = words[i].substr(2, words[i].find('=') - 2);
            for (const char* freeName : kFree) free = free || name == freeName;
            const LongOption* option = FindLongOption(name);
            if (free && option && option->valueName && words[i].find('=') == std::string::npos) ++i;
        }
        if (!free) kept.push_back(words[i]);
    }
    return kept;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The input files of a run, each with its checksum; false with a message
// naming the file that cannot be read.
bool InputChecksums(const INPUTPARAMETER& param, std::vector<CheckpointInput>* inputs) {
    std::vector<std::string> paths = {param.seqFile.CStr()};
    if (param.useBgFile) paths.push_back(param.bgFile.CStr());
    if (param.readPWM) paths.push_back(param.pwmFile.CStr());
    if (!param.options.controlFile.empty()) paths.push_back(param.options.controlFile);
    for (const std::string& path : paths) {
        CheckpointInput input;
        input.path = path;
        if (!FileChecksum(path, &input.checksum)) {
            std::fprintf(stderr, "Cannot read input file %s for its checksum\n", path.c_str());
            return false;
        }
        inputs->push_back(input);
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
    std::puts("\t-o\tOutput file (default output.txt)");
    std::puts("\t-n\tMaximum number of iterations (default 2000)");
    std::puts("\t-c\tThreshold for motif prediction (between 0 and 1; default 0.5)");
    std::puts("\t\tYou may increase this parameter if Tessalune predicts many sites");
    std::puts("\t-r\t1: search for both strands; 0: only search for forward strand (default 1)");
    std::puts("\t-K\tNumber of transcription factors (default 3)");
    std::puts("\t-L\tModule length (default 200)");
    std::puts("\t-w\tMinimum width for motifs (default 10); should be >= 5 ");
    std::puts("\t-W\tMaximum width for motifs (default 14); should be <= 40 ");
    std::puts("\t-P\tSample parameters each iteration. See readme file for details");
    std::puts("\t-B\tOutput log-posterior model odds over null model (pure background)");
    std::puts(
        "\t-s\tDegerate to search for K independent motifs without considering module "
        "structure");
    std::puts("\t-S\tRandom seed (default: the current time)");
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
    param->cmdLine = CString(kBanner) + "\n";
    for (int i = 0; i < argc; ++i) {
        if (!HiddenWord(argc, argv, i)) param->cmdLine = param->cmdLine + argv[i] + " ";
        const char* word = argv[i];
        if (consumed[i] || word[0] != '-' || word[1] == '\0') continue;
        const char option = word[1];
        const char* value = nullptr;
        if (TakesValue(option)) {
            if (i + 1 >= argc || consumed[i + 1]) {
                *error = CString("Option -") + CString(option) + " needs a value!";
                return false;
            }
            value = argv[i + 1];
        }
        switch (option) {
            case 'i':
                param->seqFile = value;
                break;
            case 'o':
                param->outFile = value;
                break;
            case 'n':
                param->maxIter = IntValue(value);
                break;
            case 'N':
                param->runCount = IntValue(value);
                break;
            case 'r':
                param->bothStrands = value[0] == '0' ? 0 : 1;
                break;
            case 'K':
                param->motifCount = IntValue(value);
                break;
            case 'L':
                param->moduleLength = IntValue(value);
                break;
            case 'w':
                param->minWidth = IntValue(value);
                break;
            case 'W':
                param->maxWidth = IntValue(value);
                break;
            case 'b':
                param->useBgFile = 1;
                param->bgFile = value;
                break;
            case 'c':
                param->threshold = RealValue(value);
                break;
            case 'M':
                param->readPWM = 1;
                param->pwmFile = value;
                break;
            case 'S':
                param->useSeed = 1;
                param->seed = static_cast<unsigned int>(std::strtoll(value, nullptr, 10));
                break;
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
            default:
                break;
        }
    }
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

int RunModSampling(INPUTPARAMETER* param, int runIndex, CheckpointControl* control,
                   const CheckpointData* resume) {
    // Repeated runs get distinct seeds, so runs started in the same second differ.
    const unsigned int seed = BaseSeed(param) + static_cast<unsigned int>(runIndex);
    const std::string& outdir = param->options.outdir;
    // With --outdir the classic files go into the folder under their -o name.
    const std::string outFile = outdir.empty() ? std::string(param->outFile.CStr())
                                               : JoinPath(outdir, param->outFile.CStr());
    RunSummary summary;
    summary.version = kVersionLine;
    summary.runIndex = runIndex + 1;
    summary.runCount = param->runCount;
    summary.resultsFile = param->outFile.CStr();
    RunSummary* wanted = outdir.empty() ? nullptr : &summary;
    int status;
    if (param->options.chains > 1) {
        status = RunChains(param, runIndex, outFile, &summary);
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
        if (control) {
            const long long before = static_cast<long long>(runIndex) * std::max(param->maxIter, 0);
            control->BeginRun(runIndex, before, wanted, resume);
        }
        if (!sampler.DataAugmentation(observers.Empty() ? nullptr : &observers, control))
            return StoppedStatus(*control);
        status = sampler.failedFiles.empty() ? 0 : 1;
    }
    JudgeRun(*param, &summary);
    if (!wanted) return status;

    // The standard files of run r of several go into run_r inside the folder.
    std::string runDir = outdir;
    if (param->runCount > 1) runDir = JoinPath(outdir, "run_" + std::to_string(runIndex + 1));
    std::vector<std::string> failures;
    std::string reason;
    if (!MakeFolders(runDir, &reason)) {
        failures.push_back(runDir + ": " + reason);
    } else {
        WriteStandardFiles(summary, runDir, &failures);
    }
    for (const std::string& failure : failures) {
        std::printf("Cannot write results file %s\n", failure.c_str());
        status = 1;
    }
    return status;
}

int RunTessalune(int argc, char** argv) {
    if (argc <= 1) {
        PrintReadme();
        return 0;
    }
    INPUTPARAMETER param;
    SetDefaultParam(&param);
    CString error;
    bool longOptionError = false;
    bool parsed = ParseInputParam(&param, argc, argv, &error, &longOptionError);
    if (parsed && !param.options.resume.empty()) return ResumeRun(param, argc, argv);
    if (!parsed) {
        std::fputs(error.CStr(), longOptionError ? stderr : stdout);
        std::fputc('\n', longOptionError ? stderr : stdout);
        return 1;
    }
    if (param.options.help) {
        PrintReadme();
        return 0;
    }
    if (param.options.version) {
        std::puts(kVersionLine);
        return 0;
    }
    if (const char* message = CheckInputParam(param)) {
        std::puts(message);
        return 1;
    }
    ApplyAccuratePreset(&param);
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
    if (!param.options.outdir.empty()) {
        std::string reason;
        if (!MakeFolders(param.options.outdir, &reason)) {
            std::fprintf(stderr, "Cannot create output folder %s: %s\n",
                         param.options.outdir.c_str(), reason.c_str());
            return 1;
        }
    }
    if (param.options.stopAfterIteration > 0 && param.options.checkpoint.empty()) {
        std::fputs("Option --stop-after-iteration needs --checkpoint\n", stderr);
        return 1;
    }
    if (!param.options.checkpoint.empty() && param.options.chains > 1) {
        std::fputs("Option --checkpoint cannot be combined with --chains\n", stderr);
        return 1;
    }
    if (param.options.checkpoint.empty()) {
        int status = 0;
        for (int r = 0; r < param.runCount; ++r) {
            const int result = RunModSampling(&param, r);
            if (result > 1) return 1;  // a failed chain ends the process
            if (result != 0) status = 1;
        }
        return status;
    }
    std::vector<CheckpointInput> inputs;
    if (!InputChecksums(param, &inputs)) return 1;
    return CheckpointedRuns(param, std::vector<std::string>(argv, argv + argc), inputs, 0, nullptr);
}

int StoppedStatus(const CheckpointControl& control) {
    if (control.stopSignal() != 0) return 128 + control.stopSignal();
    return 1;
}

// Runs firstRun .. runCount-1 with checkpoints, the first continuing the
// state resume when given. A stop ends the process with 128 + the signal.
int CheckpointedRuns(INPUTPARAMETER& param, const std::vector<std::string>& words,
                     const std::vector<CheckpointInput>& inputs, int firstRun,
                     const CheckpointData* resume) {
    CheckpointControl control(param.options.checkpoint, param.options.checkpointMinutes,
                              param.options.stopAfterIteration, words, inputs);
    CatchStopSignals();
    int status = 0;
    for (int r = firstRun; r < param.runCount; ++r) {
        const int result = RunModSampling(&param, r, &control, r == firstRun ? resume : nullptr);
        if (result > 1) return result;
        if (result != 0) status = 1;
        if (control.failed()) return 1;
    }
    // A finished run leaves no checkpoint that could append its results again.
    std::remove(param.options.checkpoint.c_str());
    return status;
}

// --resume FILE: the run stored in FILE, continued with the options of its
// own command line; --threads, --checkpoint and --checkpoint-every may be
// given anew, any other option must repeat the stored ones.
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
    ApplyAccuratePreset(&param);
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
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--checkpoint", 12) == 0) {
            if (std::strncmp(argv[i], "--checkpoint-every", 18) == 0)
                param.options.checkpointMinutes = given.options.checkpointMinutes;
            else
                param.options.checkpoint = given.options.checkpoint;
        }
    }
    if (param.options.checkpoint.empty()) param.options.checkpoint = path;
    param.options.stopAfterIteration = 0;
    param.options.resume.clear();
    param.useSeed = 1;
    param.seed = data.seed - static_cast<unsigned int>(data.runIndex);
    if (!param.options.outdir.empty()) {
        std::string why;
        if (!MakeFolders(param.options.outdir, &why)) {
            std::fprintf(stderr, "Cannot create output folder %s: %s\n",
                         param.options.outdir.c_str(), why.c_str());
            return 1;
        }
    }
    return CheckpointedRuns(param, data.words, data.inputs, data.runIndex, &data);
}
