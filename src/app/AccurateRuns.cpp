/*
 * Chooses a model configuration by trial runs. AccurateCandidates builds up to four candidate
 * settings from the given ones, RunTrials runs a shortened trial of each in child processes, and
 * JudgeTrials scores all tried trials as one family of E-values before choice::ChooseCandidate
 * picks one. Each child returns a text record, verdict lines then optionally its run summary,
 * which ReadVerdicts parses in the parent. When modules fit the input, the independent-motif
 * candidates run in a second stage only if the first found nothing significant. A chosen trial
 * that ran as the full run would is adopted by AdoptTrial, and RemoveTrials deletes the trial
 * folder afterwards.
 */
#include "app/AccurateRuns.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/SeedRun.h"
#include "app/SignificanceStep.h"
#include "choice/CandidateChoice.h"
#include "core/Messages.h"
#include "export/RunSummaryFile.h"
#include "files/WholeFiles.h"
#include "io/FastaFile.h"
#include "io/KeptInputs.h"
#include "model/RunLogs.h"
#include "parallel/ChildProcesses.h"
#include "significance/Significance.h"

namespace {

// %g gives a short form, so 0.5 prints as "0.5" and 0.000001 as "1e-06".
std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// For example, independent motifs with a per-sequence background and site cost 2 give "independent
// motifs, per-sequence background, site cost 2".
std::string CandidateName(const Settings& settings) {
    const ModelSettings& m = settings.model;
    std::string name = m.independent ? "independent motifs" : "modules";
    switch (m.background.kind) {
        case BackgroundKind::kLocal:
            name += ", local background";
            break;
        case BackgroundKind::kSequence:
            name += ", per-sequence background";
            break;
        case BackgroundKind::kFile:
            name += ", background file";
            break;
        case BackgroundKind::kMarkov:
            name += ", input background";
            break;
    }
    name += m.siteCost > 0.0 ? ", site cost " + NumberText(m.siteCost) : ", no site cost";
    return name;
}

// The model options as one space-separated line. AccurateCandidates also uses this text to drop
// duplicates, so two configurations with equal options count once.
std::string CandidateOptions(const Settings& settings) {
    const ModelSettings& m = settings.model;
    std::string text;
    // Joins words with single spaces and no leading space.
    auto add = [&text](const std::string& word) { text += (text.empty() ? "" : " ") + word; };
    if (m.independent) add("-s");
    if (m.start.kind == StartKind::kWordStart) add("--word-start");
    if (m.siteCost > 0.0) add("--site-cost " + NumberText(m.siteCost));
    if (m.maskRepeats) add("--mask-repeats");
    if (m.background.kind == BackgroundKind::kLocal)
        add("--local-bg " + std::to_string(m.background.window));
    if (m.background.kind == BackgroundKind::kSequence) add("--seq-bg");
    if (m.fast) add("--fast");
    return text.empty() ? "no model option" : text;
}

// The sequence lengths of the input as the run reads it; empty when it
// cannot be read (the run then says why).
std::vector<int> InputLengths(const Settings& settings) {
    std::string error;
    bool fresh = false;
    const io::FastaRecords* kept =
        io::KeptFasta(settings.input.seqFile.CStr(), io::FastaReadSettings(), &error, &fresh);
    std::vector<int> lengths;
    // When the input cannot be read, lengths stays empty and the run reports why later.
    if (!kept) return lengths;
    for (const std::string& s : kept->seqs) lengths.push_back(static_cast<int>(s.size()));
    return lengths;
}

// A folder of its own for the trial runs' results files, in $TMPDIR or /tmp.
std::string TrialFolder() {
    const char* env = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the XXXXXX in place through &path[0].
    std::string path = std::string(env && *env ? env : "/tmp") + "/tessalune-accurate-XXXXXX";
    // An empty path tells ChooseConfiguration that no folder could be made.
    if (!mkdtemp(&path[0])) return "";
    return path;
}

std::string TrialFile(const std::string& folder, int c) {
    // Candidate index c gets file candidate(c+1).txt, so c = 0 gives candidate1.txt. Its
    // companions add a suffix to that name.
    return folder + "/candidate" + std::to_string(c + 1) + ".txt";
}

void RemoveTrialFolder(const std::string& folder, int candidates) {
    if (folder.empty()) return;
    for (int c = 0; c < candidates; ++c) {
        const std::string file = TrialFile(folder, c);
        // Removes the results file and its three companions for every candidate. rmdir then
        // removes the folder only if nothing else is left in it.
        for (const char* end : {"", "_modpr.txt", ".out", ".err"})
            std::remove((file + end).c_str());
    }
    ::rmdir(folder.c_str());
}

// The trial run of one candidate, in a child process. Its record: a line
// with the number of reported motifs, a line per motif "tested log10P word"
// ("0 0 -" for one not tested), then with withSummary its run summary.
int TrialRun(const Settings& settings, const std::string& outFile, unsigned int seed,
             bool withSummary, std::string* record) {
    RunSummary summary;
    summary.localCoordinates = settings.output.localCoords;
    SeedRequest request;
    request.seed = seed;
    request.outFile = outFile;
    request.summary = &summary;
    // Only a failed setup gives the child a failing exit. Any other run end still yields a record.
    if (RunSeed(settings, request).end == RunEnd::kSetupFailed) return 1;
    JudgeRun(settings, &summary, 1, false);
    const std::vector<significance::MotifVerdict>& verdicts = summary.significance.motifs;
    *record = std::to_string(verdicts.size()) + "\n";
    for (const significance::MotifVerdict& v : verdicts) {
        char line[64];
        // %.17g keeps enough digits for ReadVerdicts to read back the same double. An untested
        // motif writes 0 for its log10P.
        std::snprintf(line, sizeof line, "%d %.17g ", v.tested ? 1 : 0, v.tested ? v.log10P : 0.0);
        *record += line + (v.tested && !v.word.empty() ? v.word : std::string("-")) + "\n";
    }
    if (withSummary) {
        std::ostringstream out;
        // The summary follows the verdict lines, and ReadVerdicts hands it back through *rest.
        WriteRunSummary(summary, out);
        *record += out.str();
    }
    return 0;
}

// The verdicts of a trial's record, judged with motifsTried motifs tried:
// E = p x motifsTried, significant below threshold; *rest receives what
// follows them (the run summary). False when the record cannot be read.
// log10 from logs (the run's, model/RunLogs.h).
bool ReadVerdicts(const std::string& record, int motifsTried, double threshold,
                  significance::Report* report, std::string* rest = nullptr,
                  const LogFunctions& logs = LibraryLogFunctions()) {
    std::istringstream in(record);
    std::string line;
    report->motifs.clear();
    int count = -1;
    // A missing, unparsable or negative count rejects the whole record.
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "%d", &count) != 1 || count < 0)
        return false;
    for (int k = 0; k < count; ++k) {
        if (!std::getline(in, line)) return false;
        std::istringstream fields(line);
        int tested = 0;
        double log10P = 0.0;
        std::string word;
        // Each verdict line must give all three fields, or the record is rejected.
        if (!(fields >> tested >> log10P >> word)) return false;
        significance::MotifVerdict v;
        v.id = k + 1;
        v.tested = tested != 0;
        v.word = word == "-" ? "" : word;
        v.log10P = log10P;
        // E = p x motifsTried in log10. For example, p = 1e-6 with 8 motifs tried gives -6 + 0.903
        // = -5.097.
        v.log10E = log10P + logs.log10(static_cast<double>(motifsTried));
        // With threshold 0.05 the cut is log10 0.05 = -1.301, and an untested motif is never
        // significant.
        v.significant = v.tested && v.log10E < logs.log10(threshold);
        report->motifs.push_back(v);
    }
    if (rest) {
        const std::streamoff at = in.tellg();
        *rest = at < 0 ? std::string() : record.substr(static_cast<std::size_t>(at));
    }
    return true;
}

std::string ScoreText(const choice::CandidateScore& score) {
    // Gives text such as "2 significant motifs, evidence 3.4, best E = ...", or a shorter text
    // when nothing was tested or nothing is significant.
    if (!score.anyTested) return "no motif tested";
    const std::string best = "best E = " + significance::ValueText(score.bestLog10E);
    if (score.significantWords == 0) return "no significant motif, " + best;
    char text[96];
    std::snprintf(text, sizeof text, "%d significant motif%s, evidence %.1f, ",
                  score.significantWords, score.significantWords == 1 ? "" : "s", score.evidence);
    return text + best;
}

}  // namespace

std::vector<AccurateCandidate> AccurateCandidates(const Settings& given,
                                                  const std::vector<int>& lengths) {
    std::size_t shorter = 0;
    // Counts the sequences shorter than one module.
    for (const int n : lengths) shorter += n < given.model.moduleLength ? 1 : 0;
    // Modules are tried only without -s and when at most half the sequences are shorter than a
    // module. For example, 3 short of 10 gives 6 <= 10. With no lengths, 0 <= 0 still holds.
    const bool modulesFit = !given.model.independent && 2 * shorter <= lengths.size();
    std::vector<Settings> configurations;
    if (modulesFit) {
        Settings withCost = given;
        ApplyPresets(&withCost);
        configurations.push_back(withCost);
        Settings withoutCost = withCost;
        // A user-given --site-cost is kept, which makes the two module candidates equal so the
        // second is dropped below.
        if (!given.Gave("--site-cost")) withoutCost.model.siteCost = 0.0;
        configurations.push_back(withoutCost);
    }
    Settings local = given;
    local.model.independent = 1;
    ApplyPresets(&local);
    configurations.push_back(local);
    Settings perSequence = given;
    perSequence.model.independent = 1;
    if (given.model.background.kind == BackgroundKind::kMarkov)
        perSequence.model.background.kind = BackgroundKind::kSequence;
    ApplyPresets(&perSequence);
    configurations.push_back(perSequence);

    std::vector<AccurateCandidate> candidates;
    for (const Settings& p : configurations) {
        AccurateCandidate candidate{CandidateName(p), CandidateOptions(p), p,
                                    modulesFit && p.model.independent ? 2 : 1};
        bool seen = false;
        // The first candidate with given options wins, and later ones with the same options are
        // dropped.
        for (const AccurateCandidate& c : candidates) seen = seen || c.options == candidate.options;
        if (!seen) candidates.push_back(candidate);
    }
    return candidates;
}

namespace {

// What the trials share.
struct TrialPlan {
    std::string folder;  // their results files
    // One seed for every trial, so candidates differ only in their settings.
    unsigned int seed = 0;
    int iterations = 0;
    int threads = 1;           // the threads of the run
    int candidates = 1;        // all candidates, the motifs tried of the trials' E-values
    bool withSummary = false;  // the records carry the run summaries
};

struct TrialOutcome {
    // Set only after a child ended well and its record was read.
    bool tried = false;
    std::string record;
    significance::Report verdicts;  // as judged with the configurations tried
    choice::CandidateScore score;
};

// Judges the trials tried so far as one family: E-values count K x chains
// x the configurations tried. Returns that number.
int JudgeTrials(const Settings& given, std::vector<TrialOutcome>* outcomes) {
    int tried = 0;
    for (const TrialOutcome& o : *outcomes) tried += o.tried ? 1 : 0;
    // For example, 3 motifs, 1 chain and 2 configurations tried give 6. Chains below 1 count as 1.
    // Rejudging after the second stage therefore raises the E-values of earlier trials.
    const int motifsTried = given.model.motifCount * std::max(1, given.execution.chains) * tried;
    for (TrialOutcome& o : *outcomes) {
        if (!o.tried) continue;
        ReadVerdicts(o.record, motifsTried, given.output.evalueThreshold, &o.verdicts, nullptr,
                     RunLogFunctions(given.model));
        o.score = choice::ScoreCandidate(o.verdicts, given.model.bothStrands != 0);
    }
    return tried;
}

std::string OutputFile(const std::string& folder, int c, const char* stream) {
    // For example, c = 1 and stream "out" give candidate2.txt.out.
    return TrialFile(folder, c) + "." + stream;
}

// Runs the trials of candidates first .. last-1 side by side, as many at a
// time as threads allow; each one's standard output and error are kept in
// the trial folder. False after a line naming the trial that failed, or when
// a stop signal came (ChildProcesses::StopSignal).
bool RunTrials(const std::vector<AccurateCandidate>& candidates, int first, int last,
               const TrialPlan& plan, std::vector<TrialOutcome>* outcomes) {
    const int count = last - first;
    const int parallel = std::max(1, std::min(count, plan.threads));
    // For example, 3 trials with 8 threads run all 3 at once with 8 / 3 = 2 threads each. With 2
    // threads, 2 run at once with 1 thread each.
    const int trialThreads = std::max(1, plan.threads / parallel);
    bool failed = false;
    // Children are indexed from 0 within this stage, while outcomes uses the candidate's index,
    // hence first + c.
    ChildProcesses children(count);
    int next = 0;
    auto fail = [&](int c, const std::string& why) {
        std::fprintf(stderr, "--accurate: the trial of %s failed: %s\n",
                     candidates[first + c].name.c_str(), why.c_str());
        failed = true;
        // After a failure, every child is killed, and the loop below still waits until none runs.
        children.KillAll();
    };
    while (true) {
        // Starts trials while there is no failure, a slot is free, trials are left and no stop
        // signal came.
        while (!failed && children.Running() < parallel && next < count &&
               ChildProcesses::StopSignal() == 0) {
            const int c = next++;
            Settings trial = candidates[first + c].settings;
            // Each trial uses the shortened iteration count and one chain, whatever the
            // candidate's settings say.
            trial.model.maxIter = plan.iterations;
            trial.execution.threads = trialThreads;
            trial.execution.chains = 1;
            const std::string outFile = TrialFile(plan.folder, first + c);
            std::string error;
            if (!children.Start(
                    c,
                    [&, trial, outFile](std::string* record) {
                        return TrialRun(trial, outFile, plan.seed, plan.withSummary, record);
                    },
                    &error))
                fail(c, error);
        }
        // The loop ends once nothing runs: all trials finished, or every child was reaped after a
        // failure.
        if (children.Running() == 0) break;
        int waitStatus = 0;
        const int ended = children.WaitOne(&waitStatus);
        // A stop signal ends the wait at once; the caller removes the folder and raises the signal
        // again.
        if (ChildProcesses::StopSignal() != 0) break;
        if (ended < 0) {
            fail(next - 1, "waiting for its process failed");
            continue;
        }
        if (failed) {
            children.Discard(ended);
            continue;
        }
        TrialOutcome& outcome = (*outcomes)[first + ended];
        std::string error;
        if (!ChildProcesses::Succeeded(waitStatus)) {
            children.CopyOutput(ended, stdout, stderr);
            fail(ended, ChildProcesses::Describe(waitStatus));
        } else if (!children.TakeRecord(ended, &outcome.record, &error) ||
                   !ReadVerdicts(outcome.record, 1, 1.0, &outcome.verdicts)) {
            children.Discard(ended);
            fail(ended, "its outcome could not be read" + (error.empty() ? "" : ": " + error));
        } else {
            std::FILE* out =
                std::fopen(OutputFile(plan.folder, first + ended, "out").c_str(), "wb");
            std::FILE* err =
                std::fopen(OutputFile(plan.folder, first + ended, "err").c_str(), "wb");
            // The output is kept only when both files opened, and it is discarded otherwise. The
            // trial still counts as tried either way.
            if (out && err) {
                children.CopyOutput(ended, out, err);
            } else {
                children.Discard(ended);
            }
            if (out) std::fclose(out);
            if (err) std::fclose(err);
            outcome.tried = true;
        }
    }
    return !failed && ChildProcesses::StopSignal() == 0;
}

// Writes the whole of file path to stream.
void PassOn(const std::string& path, std::FILE* stream) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    // A missing file passes on nothing.
    if (!in) return;
    char buffer[1 << 14];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, got, stream);
    std::fclose(in);
    // Flushes so that the passed-on text comes before anything the run writes next.
    std::fflush(stream);
}

}  // namespace

// Returns 0 on success, kSetupFailed when the inputs cannot be read, 2 when the trials cannot run
// or be read, and 128 plus the signal after a stop. made is filled only on success.
int ChooseConfiguration(Settings* given, const RunPlan& plan, const PlannedRun& run,
                        bool checkpointed, AccurateChoice* made) {
    // The trials and the run they choose count from the plan's base seed,
    // which the run's summary gives as its -S.
    ExecutionSettings& e = given->execution;
    if (!e.useSeed) {
        e.seed = plan.baseSeed;
        e.useSeed = 1;
    }
    // the trials' processes take the inputs read here
    if (!ReadInputsOnce(*given)) return kSetupFailed;
    const std::vector<int> lengths = InputLengths(*given);
    long long letters = 0;
    for (const int n : lengths) letters += n;
    std::vector<AccurateCandidate> candidates = AccurateCandidates(*given, lengths);
    const int count = static_cast<int>(candidates.size());
    const int chains = plan.chains;
    const int full = std::max(given->model.maxIter, 0);
    TrialPlan trials;
    trials.folder = TrialFolder();
    trials.seed = run.seeds[0];
    // Inputs of at most kFullTrialLetters letters get the full count; larger ones get a fifth, at
    // least 1. For example, 1000 gives 200 and 3 gives 1. A negative maxIter counts as 0.
    trials.iterations = letters <= kFullTrialLetters ? full : std::max(1, full / 5);
    trials.threads = plan.threads;
    // The chosen trial's results are the run's when it ran in full as the
    // run would (one chain, no checkpoint).
    const bool adopt = trials.iterations == full && chains == 1 && !checkpointed;
    trials.withSummary = adopt;
    // The folder is checked only after the plan is filled, and failing here returns 2 before any
    // trial runs.
    if (trials.folder.empty()) {
        msg::ErrorLine("--accurate: cannot make a folder for its trial runs in $TMPDIR or /tmp");
        return 2;
    }

    // The first stage; the second (independent motifs beside modules) only
    // when the first found no significant motif.
    std::vector<TrialOutcome> outcomes(count);
    int stageEnd = 0;
    while (stageEnd < count && candidates[stageEnd].stage == 1) ++stageEnd;
    bool ok = RunTrials(candidates, 0, stageEnd, trials, &outcomes);
    // At this point the family counts only the stage-1 trials.
    JudgeTrials(*given, &outcomes);
    bool found = false;
    for (int c = 0; c < stageEnd; ++c) found = found || outcomes[c].score.significantWords > 0;
    // The second stage runs only if the first ran without failure and found no significant motif.
    if (ok && !found && stageEnd < count)
        ok = RunTrials(candidates, stageEnd, count, trials, &outcomes);
    const int stopSignal = ChildProcesses::StopSignal();
    if (stopSignal != 0) {
        RemoveTrialFolder(trials.folder, count);
        std::fflush(stdout);
        std::fflush(stderr);
        // Raising the signal again lets the process end as signaled. The return is reached only if
        // a handler lets raise return.
        std::raise(stopSignal);
        return 128 + stopSignal;
    }
    if (!ok) {
        RemoveTrialFolder(trials.folder, count);
        return 2;
    }

    // Judging again makes every tried trial, from both stages, share one family size.
    JudgeTrials(*given, &outcomes);
    std::vector<int> tried;
    std::vector<choice::CandidateScore> scores;
    for (int c = 0; c < count; ++c) {
        if (!outcomes[c].tried) continue;
        tried.push_back(c);
        scores.push_back(outcomes[c].score);
    }
    // ChooseCandidate gives an index into scores, and tried maps it back to the candidate's index.
    const int chosen = tried[choice::ChooseCandidate(scores)];
    made->configurations = static_cast<int>(tried.size());
    made->chosen = chosen;
    // Records every tried candidate for the run summary and notes its outcome on the console.
    for (const int c : tried) {
        SummaryCandidate s;
        s.name = candidates[c].name;
        s.options = candidates[c].options;
        s.pilotIterations = trials.iterations;
        s.evidence = outcomes[c].score.evidence;
        s.significantMotifs = outcomes[c].score.significantWords;
        s.anyTested = outcomes[c].score.anyTested;
        s.bestLog10E = outcomes[c].score.bestLog10E;
        s.chosen = c == chosen;
        made->candidates.push_back(s);
        msg::Note("--accurate: tried %s (%s) for %d iterations: %s\n", s.name.c_str(),
                  s.options.c_str(), trials.iterations, ScoreText(outcomes[c].score).c_str());
    }
    msg::Note(
        "--accurate: chose %s (%s), the most significant of %d configurations; "
        "the E-values count %d configurations x %d motifs x %d chain%s tried\n",
        candidates[chosen].name.c_str(), candidates[chosen].options.c_str(), made->configurations,
        made->configurations, given->model.motifCount, chains, chains == 1 ? "" : "s");
    if (adopt) {
        // Its output is the run's, passed on now.
        PassOn(OutputFile(trials.folder, chosen, "out"), stdout);
        PassOn(OutputFile(trials.folder, chosen, "err"), stderr);
        significance::Report unused;
        std::string summaryPart;
        // Judging with 1 and 1.0 is only to reach the summary that follows the verdicts.
        ReadVerdicts(outcomes[chosen].record, 1, 1.0, &unused, &summaryPart);
        std::istringstream in(summaryPart);
        std::string error;
        if (!ReadRunSummary(in, &made->trialSummary, &error)) {
            std::fprintf(
                stderr,
                "--accurate: the trial of %s failed: its run summary could not be read: %s\n",
                candidates[chosen].name.c_str(), error.c_str());
            // The summary that cannot be read fails the run like a failed trial, and the folder is
            // removed.
            RemoveTrialFolder(trials.folder, count);
            return 2;
        }
        made->adopted = true;
        made->trialResults = TrialFile(trials.folder, chosen);
    }
    // The chosen settings are returned even when nothing is adopted, so the caller can run with
    // them.
    made->settings = candidates[chosen].settings;
    made->trialFolder = trials.folder;
    // The folder and count let RemoveTrials delete the trial files, which must wait until
    // AdoptTrial has copied from them.
    made->trialCount = count;
    return 0;
}

void RemoveTrials(const AccurateChoice& choice) {
    // Call after AdoptTrial, because adoption copies from the trial files that this deletes.
    RemoveTrialFolder(choice.trialFolder, choice.trialCount);
}

int AdoptTrial(const AccurateChoice& choice, const std::string& outFile, RunSummary* summary,
               const std::function<void()>& beforeResults) {
    // Takes the trial's summary but keeps this run's version, index, count and results file name.
    RunSummary adopted = choice.trialSummary;
    adopted.version = summary->version;
    adopted.runIndex = summary->runIndex;
    adopted.runCount = summary->runCount;
    adopted.resultsFile = summary->resultsFile;
    *summary = std::move(adopted);
    beforeResults();
    // The module probabilities first, then the report, which when it fails
    // takes them back out: the files hold all of the run or nothing of it.
    files::Mark modPr, report;
    // failed names the file that the error message reports, so it moves to outFile before the
    // report is copied.
    std::string failed = outFile + "_modpr.txt";
    std::string problem =
        files::AppendFileWhole(choice.trialResults + "_modpr.txt", failed, &modPr);
    if (problem.empty()) {
        failed = outFile;
        problem = files::AppendFileWhole(choice.trialResults, outFile, &report);
        if (!problem.empty()) files::CutBack(modPr);
    }
    // Returns 0 when both files were written, or 1 after an error line naming the file.
    if (problem.empty()) return 0;
    msg::ErrorLine("Cannot write results file %s: %s", failed.c_str(), problem.c_str());
    return 1;
}
