// The two results files: the report of a run and the module probabilities.
// The module probabilities are appended first, in pieces as they are
// formatted, then the report in one piece; an append that fails is cut back
// to the file's earlier length, and a report that fails cuts back the module
// probabilities of its run too, so the files hold all of a run or nothing of
// it. A file that cannot be written is recorded in failedFiles, reported by
// the run driver, and fails the process.

#include "report/ResultsFiles.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/FaultPoints.h"
#include "core/Helpers.h"
#include "files/WholeFiles.h"

namespace {

void AppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

void AppendFormat(std::string& text, const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written >= static_cast<int>(sizeof buffer)) {  // a long number: format it again in full
        std::vector<char> large(written + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text.append(large.data(), written);
    } else if (written > 0) {
        text.append(buffer, written);
    }
    va_end(again);
}

// Appends formatted text to a file in pieces of about kPiece bytes, so a long
// text is never held whole.
class PieceAppender {
  public:
    explicit PieceAppender(const char* name) : file_(name) {}
    std::string& text() { return text_; }
    // Writes the text gathered so far when it has grown past a piece.
    void Flush(bool always = false) {
        if (!always && text_.size() < kPiece) return;
        file_.Write(text_);
        text_.clear();
    }
    // Writes the rest and closes; an empty string, or what went wrong (the
    // file is then back at its earlier length).
    std::string Close() {
        Flush(true);
        return file_.Finish();
    }

  private:
    static constexpr std::size_t kPiece = 1 << 16;
    files::Appender file_;
    std::string text_;
};

}  // namespace

// ReportText: the run's report: the command line, the model odds (-B), the
// module section (not with -s) and each motif's frequency matrix with
// consensus letters and its sites.
std::string ReportText(const CString& cmdLine, const ModelSettings& settings,
                       const RunInputs& inputs, const FinalResult& result) {
    const int K = static_cast<int>(result.motifs.size());
    std::string report(cmdLine.CStr());
    report += "\n\n";
    if (settings.outputBF) AppendFormat(report, "\nLog-PMO(K=%d)=%.2lf\n\n", K, result.logOdds);
    if (!settings.independent) {
        AppendFormat(report, "\n\n****************\n# of Modules:%d\n",
                     static_cast<int>(result.moduleLines.size()));
        for (const ModuleLine& line : result.moduleLines) {
            report += inputs.seqNames[line.seq].CStr();
            AppendFormat(report, "\t[%d,%d]\t", line.start, line.end);
            report += line.siteLabels;
            report += "\n";
        }
    }
    for (const ResultMotif& motif : result.motifs) {
        AppendFormat(report, "\n\n\n**********************\nMotif_%d:\n", motif.id);
        if (!motif.hasSites) {
            report += "No sites found!\n\n";
            continue;
        }
        AppendFormat(report, "number of sites: %d\n\tA\tC\tG\tT\tCon\n", motif.siteCount);
        for (int j = 0; j < motif.width; ++j) {
            AppendFormat(report, "%d\t", j + 1);
            for (int b = 0; b < 4; ++b) AppendFormat(report, "%.3lf\t", motif.frequencies[j][b]);
            report += motif.consensus[j];
            report += "\n";
        }
        for (const ResultSite& site : motif.sites) {
            report += inputs.seqNames[site.seq].CStr();
            report += site.forward ? "\tf\t" : "\tr\t";
            AppendFormat(report, "%d\t", site.pos);
            AppendFormat(report, "\t%.3lf\t\n", site.frequency);
            report += site.letters;
            report += "\n";
        }
    }
    return report;
}

// OutputModPr: appends to <fileName>_modpr.txt, for every sequence, its name
// and length and then one line per position: its module tally over D (0.000
// for every position when nothing was recorded).
void OutputModPr(const ModelSettings& settings, const RunInputs& inputs, const Tallies& tallies,
                 int D, const CString& fileName, std::vector<std::string>* failedFiles) {
    const CString name = fileName + "_modpr.txt";
    const int R = settings.maxIter - settings.burnIn;
    PieceAppender file(name.CStr());
    std::string& report = file.text();
    report = "\n**********\n";
    // A line depends on the tally alone, and tallies run from 0 to D: each
    // line is formatted once, when its tally first comes.
    std::vector<std::string> lines(R > 0 && D > 0 ? static_cast<std::size_t>(D) + 1 : 1);
    for (int s = 0; s < inputs.seqCount; ++s) {
        report += inputs.seqNames[s].CStr();
        AppendFormat(report, "(%d)\n", inputs.seqLengths[s]);
        for (int p = 0; p < inputs.seqLengths[s]; ++p) {
            const int tally = R > 0 && D > 0 ? tallies.moduleTally[s][p] : 0;
            if (tally >= 0 && tally < static_cast<int>(lines.size())) {
                std::string& line = lines[tally];
                if (line.empty()) {
                    const double v = R > 0 && D > 0 ? static_cast<double>(tally) / D : 0.0;
                    AppendFormat(line, "%.3lf\n", v);
                }
                report += line;
            } else {
                AppendFormat(report, "%.3lf\n", static_cast<double>(tally) / D);
            }
            if ((p & 1023) == 0) file.Flush();
        }
        file.Flush();
    }
    const std::string problem = file.Close();
    if (!problem.empty()) failedFiles->push_back(std::string(name.CStr()) + ": " + problem);
}

// WriteResults: both results files of the run: the module probabilities
// first, then the report, which is appended only when they are written; a
// report that cannot be appended takes its module probabilities back out.
void WriteResults(const CString& fileName, const CString& cmdLine, const ModelSettings& settings,
                  const RunInputs& inputs, const FinalResult& result, const Tallies& tallies, int D,
                  std::vector<std::string>* failedFiles) {
    const std::string report = ReportText(cmdLine, settings, inputs, result);
    const std::string modPrName = std::string(fileName.CStr()) + "_modpr.txt";
    files::Mark modPr;
    std::string problem;
    if (!files::MarkOf(modPrName, &modPr, &problem)) {
        failedFiles->push_back(modPrName + ": " + problem);
        return;
    }
    const std::size_t failedBefore = failedFiles->size();
    OutputModPr(settings, inputs, tallies, D, fileName, failedFiles);
    if (failedFiles->size() != failedBefore) return;
    faults::Reached(faults::kModulePr);
    problem = files::AppendWhole(fileName.CStr(), report);
    if (!problem.empty()) {
        failedFiles->push_back(std::string(fileName.CStr()) + ": " + problem);
        files::CutBack(modPr);
        return;
    }
    faults::Reached(faults::kReport);
}
