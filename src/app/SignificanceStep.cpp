/*
 * Judges a finished run's motifs and modules for significance against controls and reports the
 * verdicts. JudgeRun takes the input sequences from the kept FASTA read and upper-cases them
 * unless soft-masking is on. It builds the controls from shuffled copies of the input or from a
 * control file, then passes the summary's motifs to significance::Assess and stores the report in
 * the summary. Control files are read once per path for the whole process, so
 * ControlFileReadable's early check and later judgements share that read.
 */
#include "app/SignificanceStep.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "controls/ControlSet.h"
#include "core/Messages.h"
#include "export/RunSummary.h"
#include "io/ByteSource.h"
#include "io/FastaFile.h"
#include "io/KeptInputs.h"
#include "model/RunLogs.h"
#include "significance/EmptyAnswer.h"
#include "significance/Significance.h"
#include "significance/Words.h"

namespace {

// The sequences of a control file, read once per process.
const std::vector<std::string>* ControlSequences(const Settings& settings, std::string* error) {
    // Process-wide cache keyed by path; a failed read is not stored, so the next call tries the
    // file again and fills error anew.
    static std::map<std::string, std::vector<std::string>> read;
    const std::string& path = settings.input.controlFile;
    auto it = read.find(path);
    if (it != read.end()) return &it->second;
    std::vector<std::string> sequences;
    if (!controls::ReadControlFile(path, settings.model.softMask, &sequences, error))
        return nullptr;
    return &read.emplace(path, std::move(sequences)).first->second;
}

// Inserts a comma wherever the remaining digit count is a multiple of three. For example, 1234567
// gets commas before '2' (6 left) and '5' (3 left), giving "1,234,567".
std::string WithCommas(long long n) {
    std::string digits = std::to_string(n), text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// report.motifs is indexed in step with summary.motifs; JudgeRun builds the tested motifs from
// summary->motifs in the same order.
void PrintVerdicts(const significance::Report& report, const RunSummary& summary) {
    using significance::ValueText;
    if (report.controls == "file") {
        msg::Note(
            "Significance against the control file (%s letters; a unit is a sequence, "
            "or %s letters of a longer one):\n",
            WithCommas(report.controlLetters).c_str(),
            WithCommas(significance::kUnitLength).c_str());
    } else {
        msg::Note(
            "Significance against %d shuffled copies of each sequence (keeping its "
            "%d-letter words; a unit is a sequence, or %s letters of a longer one):\n",
            report.copies, report.wordLength, WithCommas(significance::kUnitLength).c_str());
    }
    for (std::size_t k = 0; k < report.motifs.size(); ++k) {
        const significance::MotifVerdict& v = report.motifs[k];
        const std::string name = "Motif_" + std::to_string(v.id);
        // A motif without sites is reported as such before its verdict is looked at.
        if (!summary.motifs[k].hasSites) {
            msg::Note("  %s: no sites\n", name.c_str());
            continue;
        }
        if (!v.tested) {
            msg::Note("  %s %s: not significant (%s)\n", name.c_str(),
                      summary.motifs[k].consensus.c_str(), v.reason.c_str());
            continue;
        }
        msg::Note(
            "  %s %s: E = %s, %s (p = %s; its word %s in %s of %s input and %s of %s "
            "control units)\n",
            name.c_str(), summary.motifs[k].consensus.c_str(), ValueText(v.log10E).c_str(),
            v.significant ? "significant" : "not significant", ValueText(v.log10P).c_str(),
            v.word.c_str(), WithCommas(v.inputHits).c_str(), WithCommas(v.inputUnits).c_str(),
            WithCommas(v.controlHits).c_str(), WithCommas(v.controlUnits).c_str());
    }
    const significance::ModuleVerdict& m = report.modules;
    if (!m.tested) {
        msg::Note("  Modules: not tested (%s)\n", m.reason.c_str());
        return;
    }
    msg::Note(
        "  Modules: %s (p = %s; %s of %s input and %s of %s control sequences hold "
        "the significant motifs within %d letters)\n",
        m.significant ? "significant" : "not significant", ValueText(m.log10P).c_str(),
        WithCommas(m.inputWithModule).c_str(), WithCommas(m.inputSequences).c_str(),
        WithCommas(m.controlWithModule).c_str(), WithCommas(m.controlSequences).c_str(),
        summary.moduleLength);
}

// A warning, with its measured causes, when no motif has sites or none is
// significant.
void WarnEmptyAnswer(const Settings& settings, const std::vector<std::string>& input,
                     const RunSummary& summary) {
    int withSites = 0, significant = 0;
    for (const SummaryMotif& motif : summary.motifs) withSites += motif.hasSites ? 1 : 0;
    for (const significance::MotifVerdict& v : summary.significance.motifs)
        significant += v.significant ? 1 : 0;
    // Stays silent only when at least one motif has sites and at least one is significant.
    if (withSites > 0 && significant > 0) return;
    significance::RunFacts facts;
    for (const std::string& s : input) {
        facts.lengths.push_back(static_cast<int>(s.size()));
        // Letters that LetterCode maps to a negative code count as masked, which includes
        // lower-case letters kept under --soft-mask.
        for (const char c : s) facts.maskedLetters += significance::LetterCode(c) < 0 ? 1 : 0;
    }
    const ModelSettings& m = settings.model;
    facts.motifCount = m.motifCount;
    facts.moduleLength = m.moduleLength;
    facts.independent = m.independent != 0;
    facts.minWidth = m.minWidth;
    facts.siteCost = m.siteCost;
    facts.threshold = m.threshold;
    facts.iterations = m.maxIter;
    // With sites but no significant motif, every motif with sites is counted as reported not
    // significant.
    if (withSites == 0) {
        msg::Warning("no motif found: every motif reports \"No sites found!\"");
    } else {
        msg::Warning(
            "no motif is significant (E below %g against the controls); %d reported as "
            "not significant",
            settings.output.evalueThreshold, withSites);
    }
    for (const std::string& cause : significance::EmptyAnswerCauses(facts))
        msg::Warning("likely cause: %s", cause.c_str());
}

}  // namespace

// No control file means shuffled controls, which need no reading, so the answer is true without
// touching the cache.
bool ControlFileReadable(const Settings& settings, std::string* why) {
    return settings.input.controlFile.empty() || ControlSequences(settings, why) != nullptr;
}

// Any failure to get the input or the control sequences is turned into a warning and an early
// return, leaving summary->significance untouched. Only a complete judgement fills it.
void JudgeRun(const Settings& settings, RunSummary* summary, int configurations, bool report) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    io::FastaReadSettings how;
    how.keepCase = true;  // as the run read it; upper-cased below unless soft-masked
    bool fresh = false;
    const io::FastaRecords* kept =
        io::KeptFasta(settings.input.seqFile.CStr(), how, &error, &fresh);
    if (!kept) {
        msg::Warning("no significance: %s: %s",
                     io::InputName(settings.input.seqFile.CStr()).c_str(), error.c_str());
        return;
    }
    // A copy, so the upper-casing below never alters the kept read that other runs reuse.
    io::FastaRecords input = *kept;
    if (!settings.model.softMask) {
        for (std::string& seq : input.seqs) {
            for (char& c : seq) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    long long letters = 0;
    for (const std::string& s : input.seqs) letters += static_cast<long long>(s.size());
    controls::ControlSettings controlSettings;
    // The summary's seed drives the shuffling, so the same run always meets the same controls.
    controlSettings.seed = summary->seed;
    controls::ControlSet set;
    if (settings.input.controlFile.empty()) {
        // One group more than the copies: it stands in for the input.
        const int copies = controls::ShuffledCopies(letters, controlSettings);
        set = controls::ControlSet::Shuffled(input.seqs, copies + 1, controlSettings);
    } else {
        const std::vector<std::string>* file = ControlSequences(settings, &error);
        if (!file) {
            msg::Warning("no significance: %s %s", settings.input.controlFile.c_str(),
                         error.c_str());
            return;
        }
        set = controls::ControlSet::FromFile(*file, letters, controlSettings);
    }
    std::vector<significance::MotifInput> motifs;
    for (const SummaryMotif& motif : summary->motifs) {
        significance::MotifInput m;
        m.id = motif.id;
        m.hasSites = motif.hasSites;
        m.consensus = motif.consensus;
        motifs.push_back(m);
    }
    significance::Settings judge;
    judge.bothStrands = summary->bothStrands;
    judge.independent = summary->independent;
    judge.moduleLength = summary->moduleLength;
    // Motifs tried across every chain and configuration, for multiple testing. For example, K = 3,
    // 2 chains and 4 configurations give 24.
    judge.motifsTried = summary->motifCount * settings.execution.chains * configurations;
    judge.evalueThreshold = settings.output.evalueThreshold;
    judge.logs = &RunLogFunctions(settings.model);
    summary->significance = significance::Assess(input.seqs, set, motifs, judge);
    summary->significance.controlFile = settings.input.controlFile;
    // The timing covers control building as well as assessment, but not the printing below.
    summary->significance.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!report) return;
    // Printing is skipped when report is false, but the verdicts stay in the summary for the
    // standard files.
    PrintVerdicts(summary->significance, *summary);  // notes: none under --quiet
    WarnEmptyAnswer(settings, input.seqs, *summary);
}
