/*
 * Sets the defaults, derives the burn-in, thread count and seed, applies the --accurate presets
 * and runs the checks of a settings record. ApplyPresets reads settings.given so that an explicit
 * --site-cost survives the presets. CheckSettings stops at the first fault, and its fault records
 * whether the failing check is one of the classic ones.
 */
#include "settings/Settings.h"

#include <ctime>

#include "parallel/ThreadPool.h"

void SetDefaultSettings(Settings* settings) {
    *settings = Settings();
}

int BurnIn(int maxIter) {
    // Truncates toward zero: 2000 gives 1400, and 1001 gives 700.7, so 700.
    return static_cast<int>(maxIter * 0.7);
}

int RunThreads(const ExecutionSettings& execution) {
    // A threads value of 0, the default, means the processors the process may use.
    return execution.threads > 0 ? execution.threads : ThreadPool::AvailableCores();
}

unsigned int BaseSeed(const ExecutionSettings& execution) {
    // Without -S the current time is the seed, so two such runs differ.
    return execution.useSeed ? execution.seed : static_cast<unsigned int>(std::time(nullptr));
}

void ApplyPresets(Settings* settings) {
    if (!settings->accurate) return;
    ModelSettings& m = settings->model;
    m.fast = true;  // the probability-space kernel: every trial and the run cost a fifth
    // With -s (independent motifs) only the kernel and a replacement for the default Markov
    // background apply; a background of a file, the local composition or the sequence is kept.
    if (m.independent) {
        if (m.background.kind == BackgroundKind::kMarkov)
            m.background = {BackgroundKind::kLocal, 50, ""};
        return;
    }
    if (m.start.kind == StartKind::kRandom) m.start.kind = StartKind::kWordStart;
    // Gave is asked, not the value, because 0 is both the default and a value a user may give:
    // "--site-cost 0" stays 0.
    if (!settings->Gave("--site-cost")) m.siteCost = 0.5;
    m.maskRepeats = true;
    if (m.background.kind == BackgroundKind::kMarkov) m.background.kind = BackgroundKind::kSequence;
}

const char* CheckClassicSettings(const Settings& settings) {
    const ModelSettings& m = settings.model;
    // The order of the checks decides which message is shown when several fail.
    if (m.minWidth < 5 || m.maxWidth > 40) return "input motif width range error!";
    if (m.motifCount <= 0) return "Input number of transcription factors error!";
    if (m.moduleLength < m.minWidth) return "Input module length too small!";
    return nullptr;
}

bool CheckSettings(const Settings& settings,
                   bool (*controlReadable)(const Settings& settings, std::string* why),
                   SettingsFault* fault) {
    // fail records the fault and returns false, so each check can end with "return fail(...)".
    auto fail = [fault](bool classic, const std::string& message) {
        fault->classic = classic;
        fault->message = message;
        return false;
    };
    if (const char* message = CheckClassicSettings(settings)) return fail(true, message);
    if (settings.Gave("--seq-bg") && (settings.Gave("--local-bg") || settings.Gave("-b")))
        return fail(false,
                    "Option --seq-bg cannot be combined with --local-bg or a background file (-b)");
    if (settings.Gave("--local-bg") && settings.Gave("-b"))
        return fail(false, "Option --local-bg cannot be combined with a background file (-b)");
    if (settings.Gave("--word-start") && settings.Gave("-M"))
        return fail(false, "Option --word-start cannot be combined with a matrix file (-M)");
    const std::string& control = settings.input.controlFile;
    std::string why;
    // With no controlReadable function the readability check is skipped, and only an empty file
    // name is let through without it.
    if (!control.empty() && controlReadable && !controlReadable(settings, &why))
        return fail(false, "Option --control: " + control + " " + why);
    const ExecutionSettings& e = settings.execution;
    if (e.stopAfterIteration > 0 && e.checkpoint.empty())
        return fail(false, "Option --stop-after-iteration needs --checkpoint");
    if (!e.checkpoint.empty() && e.chains > 1)
        return fail(false, "Option --checkpoint cannot be combined with --chains");
    return true;
}
