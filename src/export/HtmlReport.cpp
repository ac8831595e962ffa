/*
 * Builds a self-contained HTML report of one run. The page holds inline style and script and
 * hidden SVG letter glyphs, then four sections in fixed order: the run panel, the motif logos with
 * their verdicts and site tables, the module map, and the sampler trace. Names, command lines and
 * other run text pass through HtmlEscape, which also replaces control bytes and malformed UTF-8;
 * numbers pass through Fixed, Count or Plural. The logos reuse the glyph definitions by id. The
 * map's legend buttons drive the inline script through data-motif attributes that buttons and site
 * marks share.
 */
#include "export/HtmlReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "export/RunFiles.h"
#include "export/TrackOrder.h"
#include "significance/Words.h"

namespace {

// Base colours of the logos, in the order A, C, G, T.
constexpr const char* kBaseColours[4] = {"#109648", "#255c99", "#f39c12", "#d62839"};
// Indexed alongside kBaseColours and kGlyphs by base 0 to 3; WriteGlyphs builds the ids glyph-A,
// glyph-C, glyph-G and glyph-T from it.
constexpr char kBases[] = "ACGT";
// Colours of the motifs in the module map, repeated beyond ten motifs.
constexpr const char* kMotifColours[] = {"#7b3294", "#00868b", "#a0522d", "#c51b7d", "#6b8e23",
                                         "#1f3d99", "#b8860b", "#555555", "#e7298a", "#1b9e77"};
// Element count of the palette, which MotifColour uses to wrap indexes.
constexpr int kMotifColourCount = sizeof(kMotifColours) / sizeof(kMotifColours[0]);

// Letter outlines in a 100 x 100 box (y downwards), drawn once and reused.
constexpr const char* kGlyphs[4] = {
    "M0,100L40,0H60L100,100H78L69,76H31L22,100ZM38,58H62L50,27Z",
    "M90.96,21.32A50,50 0 1 0 90.96,78.68L76.21,68.35A32,32 0 1 1 76.21,31.65Z",
    "M90.96,21.32A50,50 0 1 0 100,50H52V64H78.78A32,32 0 1 1 76.21,31.65Z",
    "M0,0H100V18H60V100H40V18H0Z"};

// Logo geometry, in pixels.
constexpr double kLogoColumn = 24.0;
// A column with 2 bits is 112 pixels high. Each letter's height is its frequency times the
// column's bits times this value.
constexpr double kLogoBit = 56.0;  // height of one bit; 2 bits at most
constexpr double kLogoLeft = 36.0;
constexpr double kLogoTop = 8.0;
// Space below the logo's base line that holds the column numbers, which are drawn 13 pixels under
// it.
constexpr double kLogoBottom = 20.0;

// Module map geometry, in pixels.
constexpr double kMapWidth = 860.0;
constexpr double kMapPad = 6.0;
constexpr double kMapLine = 26.0;       // y of the sequence line
constexpr double kMapSite = 10.0;       // height of a site mark
// The track rises from this base line by probability times kMapTrackHeight, so a probability of 1
// reaches y 44.
constexpr double kMapTrackBase = 60.0;  // y of the module-probability track's base
constexpr double kMapTrackHeight = 16.0;
constexpr double kMapRowHeight = 64.0;

// Trace geometry, in pixels.
constexpr double kTraceWidth = 900.0;
constexpr double kTraceHeight = 270.0;
// The plot area spans x 78 to 886 and y 22 to 226. The margins around it hold the tick labels and
// the axis titles.
constexpr double kTraceLeft = 78.0;
constexpr double kTraceRight = 886.0;
constexpr double kTraceTop = 22.0;
constexpr double kTraceBottom = 226.0;

// v with the given number of decimals; a value that is not finite prints as 0.
std::string Fixed(double v, int decimals) {
    // NaN and infinities print as 0, so SVG coordinates and text stay numeric.
    if (!std::isfinite(v)) v = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    // No "-0.0": a value that rounds to zero prints without a sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// A whole number with thousands separators: 15,204.
std::string Count(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string s;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the digits from i to the end number a multiple of
        // three. For "15204", i = 2 leaves 3 digits, giving 15,204; the sign is put back after
        // grouping.
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return n < 0 ? "-" + s : s;
}

std::string Plural(long long n, const char* one, const char* many) {
    // Only exactly 1 takes the singular. Zero and every other count take the plural, as in "0
    // sequences".
    return Count(n) + " " + (n == 1 ? one : many);
}

// A relative file name as a link target: every byte outside the unreserved
// characters and "/" percent-encoded; leading slashes dropped.
std::string LinkTarget(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    // Leading slashes are skipped so an absolute path becomes relative. A name made only of
    // slashes gives an empty target.
    std::size_t from = name.find_first_not_of('/');
    std::string s;
    for (std::size_t i = from == std::string::npos ? name.size() : from; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            s += static_cast<char>(c);
        } else {
            s += '%';
            // The high and low nibbles become upper-case hex, so a space (0x20) becomes %20.
            s += kHex[c >> 4];
            s += kHex[c & 15];
        }
    }
    return s;
}

std::string Duration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Under a minute keeps one decimal: 42.36 prints as "42.4 s". Longer runs are first rounded to
    // whole seconds.
    if (seconds < 60) return Fixed(seconds, 1) + " s";
    const long long whole = static_cast<long long>(seconds + 0.5);
    // For example, 125 s gives "2 min 5 s", and 3725.4 s rounds to 3725 and gives "1 h 2 min"; the
    // hour form drops the seconds.
    if (whole < 3600)
        return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
}

// A step of 1, 2 or 5 times a power of ten that cuts range into about n parts.
double NiceStep(double range, int n) {
    // A range that is not positive, is NaN or is infinite gets step 1.
    if (!(range > 0) || !std::isfinite(range)) return 1.0;
    const double raw = range / n;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double ratio = raw / power;
    // The raw step is scaled into (1, 10] and rounded up to 1, 2, 5 or 10. A range of 37 in 5
    // parts gives raw 7.4, power 1, ratio 7.4, and so step 10.
    const double factor = ratio <= 1 ? 1 : ratio <= 2 ? 2 : ratio <= 5 ? 5 : 10;
    return factor * power;
}

// Decimals that show the multiples of step exactly enough.
int StepDecimals(double step) {
    int decimals = 0;
    while (decimals < 6 && step * std::pow(10.0, decimals) < 0.999) ++decimals;
    return decimals;
}

// The name of sequence s as shown: the header without its ">" (the record
// keeps the header as the results file prints it).
std::string SequenceName(const RunSummary& r, int s) {
    // An index out of range shows as "?". The name comes back already escaped, so callers write it
    // as it is.
    if (s < 0 || s >= static_cast<int>(r.sequences.size())) return "?";
    const std::string& name = r.sequences[s].name;
    return HtmlEscape(!name.empty() && name[0] == '>' ? name.substr(1) : name);
}

const char* MotifColour(int k) {
    // Motif index 10 reuses the first colour, 11 the second, and so on.
    return kMotifColours[k % kMotifColourCount];
}

const char* kStyle = R"(
:root{color-scheme:light}
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,Helvetica,Arial,sans-serif;margin:0;color:#1d2733;background:#fff;line-height:1.4}
header{background:#24364b;color:#fff;padding:14px 24px}
header h1{margin:0;font-size:1.4em;font-weight:600}
header p{margin:2px 0 0;opacity:.85}
main{padding:4px 24px 40px;max-width:1000px}
section{margin-top:22px}
h2{font-size:1.2em;border-bottom:2px solid #d9e1ea;padding-bottom:3px}
h3{font-size:1.05em;margin:18px 0 6px}
h4{font-size:.95em;margin:10px 0 0}
.note{color:#4a5868;font-size:.92em}
table.run td,table.run th{text-align:left;vertical-align:top;padding:2px 14px 2px 0}
table.run th{font-weight:600;white-space:nowrap}
code,.letters{font-family:ui-monospace,Menlo,Consolas,monospace}
code.cmd{word-break:break-all}
.files a{margin-right:12px;white-space:nowrap}
.sitebox{max-height:15em;overflow:auto;display:inline-block;border:1px solid #e3e8ee;padding:0 8px;margin-top:6px}
.motif{border-top:1px solid #e3e8ee;padding-top:4px}
.logos{display:flex;flex-wrap:wrap;gap:26px;align-items:flex-end}
figure{margin:0}
figcaption{font-size:.85em;color:#4a5868}
svg text{font-family:system-ui,-apple-system,Helvetica,Arial,sans-serif}
.axis{stroke:#6a7683;stroke-width:1;fill:none}
.ticklabel{font-size:10px;fill:#4a5868}
table.sites{border-collapse:collapse;font-size:.9em}
table.sites caption{text-align:left;font-weight:600;padding:4px 0}
table.sites th,table.sites td{padding:1px 10px 1px 0;text-align:left}
table.sites th{border-bottom:1px solid #c9d2dc;position:sticky;top:0;background:#fff}
table.sites td.num{text-align:right}
.legend{display:flex;flex-wrap:wrap;gap:8px;margin:6px 0}
.legend button{font:inherit;font-size:.9em;border:1px solid #c9d2dc;background:#fff;border-radius:3px;padding:1px 8px;cursor:pointer}
.swatch{display:inline-block;width:10px;height:10px;margin-right:5px;vertical-align:baseline}
.seqrow{margin:2px 0 6px}
.seqname{font-size:.85em;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;max-width:872px}
.seqinfo{color:#6a7683}
.seqline{stroke:#55606c;stroke-width:2}
.module{fill:#ffe9a8;stroke:#d9a400;stroke-width:1}
.track{fill:#8fb3d9}
.trackbase{stroke:#c9d2dc;stroke-width:1}
.map.focused .site{opacity:.12}
.map.focused .site.on{opacity:1}
.trace{fill:none;stroke:#24364b;stroke-width:1.2}
.burnin{fill:#eef2f6}
.boundary{stroke:#b3261e;stroke-width:1.5;stroke-dasharray:5 3}
.widthmove{stroke:#7b3294;stroke-width:1.5}
.verdict{max-width:260px;font-size:.9em;border-left:4px solid #c9d2dc;padding:2px 8px;margin-bottom:20px}
.verdict.significant{border-color:#109648}
.verdict b{display:block}
)";

// Highlights the sites of one motif in the module map when its legend button
// is pressed; a second press shows all again.
const char* kScript = R"(
document.addEventListener('DOMContentLoaded', function () {
  var map = document.getElementById('map');
  if (!map) return;
  var buttons = map.querySelectorAll('.legend button');
  buttons.forEach(function (button) {
    button.addEventListener('click', function () {
      var motif = button.getAttribute('data-motif');
      var off = map.getAttribute('data-focus') === motif;
      map.setAttribute('data-focus', off ? '' : motif);
      map.classList.toggle('focused', !off);
      map.querySelectorAll('.site').forEach(function (site) {
        site.classList.toggle('on', !off && site.getAttribute('data-motif') === motif);
      });
      buttons.forEach(function (b) { b.setAttribute('aria-pressed', String(!off && b === button)); });
    });
  });
});
)";

void WriteGlyphs(std::ostream& out) {
    // A zero-size, absolutely positioned SVG that holds only definitions takes no room on the
    // page. The logos refer to its paths by id.
    out << "<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\"><defs>";
    for (int b = 0; b < 4; ++b) {
        out << "<path id=\"glyph-" << kBases[b] << "\" fill-rule=\"evenodd\" d=\"" << kGlyphs[b]
            << "\" fill=\"" << kBaseColours[b] << "\"/>";
    }
    out << "</defs></svg>\n";
}

// ---- Run panel --------------------------------------------------------------

// What the motifs were judged against, for the run panel.
std::string ControlsText(const significance::Report& s) {
    // Only the value "file" selects the control-file text. Any other controls value is described
    // as shuffled copies.
    std::string text = s.controls == "file"
                           ? "the control file <code>" + HtmlEscape(s.controlFile) + "</code>"
                           : Count(s.copies) + " shuffled copies of each sequence (keeping its " +
                                 std::to_string(s.wordLength) + "-letter words)";
    // The threshold is passed to ValueText as its log10, the same form that the verdicts' E and p
    // values use.
    return text + ", " + Count(s.controlLetters) + " letters; E below " +
           HtmlEscape(significance::ValueText(std::log10(s.evalueThreshold))) + " is significant";
}

void Row(std::ostream& out, const char* label, const std::string& html) {
    out << "<tr><th>" << label << "</th><td>" << html << "</td></tr>\n";
}

// --accurate: the configuration chosen and what each tried showed.
std::string CandidatesText(const RunSummary& r) {
    // Every candidate adds one line to tried; the chosen one also forms the lead text.
    std::string chosen, tried;
    for (const SummaryCandidate& c : r.candidates) {
        const std::string what = "<code>" + HtmlEscape(c.options) + "</code>";
        // If several candidates are flagged as chosen, the last one wins. If none is, chosen stays
        // empty.
        if (c.chosen) chosen = HtmlEscape(c.name) + " (" + what + ")";
        // There are three outcomes: nothing tested, tested with no significant motif, or a count
        // of significant motifs. The last two also show the best E.
        std::string shown =
            !c.anyTested ? "no motif tested"
            : c.significantMotifs == 0
                ? "none significant, best E = " + HtmlEscape(significance::ValueText(c.bestLog10E))
                : Plural(c.significantMotifs, "significant motif", "significant motifs") +
                      ", best E = " + HtmlEscape(significance::ValueText(c.bestLog10E));
        tried += "<br>" + HtmlEscape(c.name) + ": " + shown + (c.chosen ? " (chosen)" : "");
    }
    // The iteration count is read from the first candidate only. The run panel calls this only
    // when candidates is not empty.
    return chosen + ", the most significant of " +
           Count(static_cast<long long>(r.candidates.size())) + " configurations tried for " +
           Count(r.candidates.front().pilotIterations) + " iterations each:" + tried;
}

// Rows appear only for what the run used: the run index for several runs, Log-PMO with modelOdds,
// and the significance and configuration rows when they are present.
void WriteRunPanel(const RunSummary& r, std::ostream& out) {
    out << "<section id=\"run\"><h2>Run</h2>\n<table class=\"run\">\n";
    Row(out, "Tool", HtmlEscape(r.version));
    Row(out, "Command line", "<code class=\"cmd\">" + HtmlEscape(r.commandLine) + "</code>");
    Row(out, "Seed", std::to_string(r.seed));
    if (r.runCount > 1) Row(out, "Run", Count(r.runIndex) + " of " + Count(r.runCount));
    Row(out, "Input",
        "<code>" + HtmlEscape(r.seqFile) + "</code>: " +
            Plural(static_cast<long long>(r.sequences.size()), "sequence", "sequences") + ", " +
            Count(r.totalLength) + " bp in all");
    Row(out, "Background",
        "A " + Fixed(r.background[0], 3) + ", C " + Fixed(r.background[1], 3) + ", G " +
            Fixed(r.background[2], 3) + ", T " + Fixed(r.background[3], 3));
    std::string model = Plural(r.motifCount, "motif", "motifs") + ", widths " +
                        std::to_string(r.minWidth) + " to " + std::to_string(r.maxWidth);
    // Independent motifs have no module length. Otherwise the length is shown, marked when it was
    // sampled.
    if (r.independent) {
        model += ", independent motifs (no modules)";
    } else {
        model += ", module length " + std::to_string(r.moduleLength);
        if (r.sampledLength) model += " (sampled)";
    }
    model += r.bothStrands ? ", both strands" : ", forward strand only";
    model += ", site threshold " + Fixed(r.threshold, 2);
    if (r.sampleParams) model += ", parameters drawn each iteration";
    Row(out, "Model", model);
    Row(out, "Iterations",
        Count(r.iterations) + " (burn-in " + Count(r.burnIn) + ", then " +
            Count(r.iterations - r.burnIn) + " recorded)");
    Row(out, "Best log posterior", Fixed(r.bestLogPosterior, 2));
    if (r.modelOdds) Row(out, "Log-PMO", Fixed(r.logOdds, 2));
    // The significance time is appended only when the significance was computed.
    Row(out, "Run time",
        Duration(r.wallSeconds) +
            (r.significance.computed
                 ? ", then " + Duration(r.significance.seconds) + " for the significance"
                 : std::string()));
    if (r.significance.computed) Row(out, "Significance", ControlsText(r.significance));
    if (!r.candidates.empty()) Row(out, "Configuration", CandidatesText(r));

    // The classic files lie in the --outdir folder, one level up with -N.
    std::vector<std::string> paths = RunFilePaths(r);
    // The first classic entries of paths are taken as the classic files. The first two of them
    // show a label instead of their path.
    const std::size_t classic = paths.size() - StandardFileNames().size();
    std::string files = "<span class=\"files\">";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The report does not link to itself.
        if (paths[i] == "report.html") continue;
        const char* label = i == 0 && classic > 0   ? "results file"
                            : i == 1 && classic > 1 ? "module probabilities"
                                                    : nullptr;
        // The path is percent-encoded as a URL and then HTML-escaped for the attribute.
        files += "<a href=\"" + HtmlEscape(LinkTarget(paths[i])) + "\">" +
                 (label ? std::string(label) : HtmlEscape(paths[i])) + "</a> ";
    }
    files += "</span>";
    Row(out, "Files", files);
    out << "</table></section>\n";
}

// ---- Significance -----------------------------------------------------------

// A motif's verdict against the controls, beside its logos.
void WriteMotifVerdict(const RunSummary& r, const SummaryMotif& motif, std::ostream& out) {
    const significance::MotifVerdict* v = VerdictOf(r, motif);
    if (!v) return;
    out << "<div class=\"verdict" << (v->significant ? " significant" : "") << "\"><b>"
        << (v->significant ? "Significant" : "Not significant") << "</b>";
    // An untested motif shows only its reason; the E, p and unit counts below apply to tested
    // motifs only.
    if (!v->tested) {
        out << HtmlEscape(v->reason) << "</div>";
        return;
    }
    out << "E = " << HtmlEscape(significance::ValueText(v->log10E))
        << ", p = " << HtmlEscape(significance::ValueText(v->log10P)) << "<br>Its word <code>"
        << HtmlEscape(v->word) << "</code> lies in " << Count(v->inputHits) << " of "
        << Count(v->inputUnits) << " input units and in " << Count(v->controlHits) << " of "
        << Count(v->controlUnits) << " control units (a unit: a sequence, or "
        << Count(significance::kUnitLength) << " letters of a longer one).</div>";
}

// The verdict on the modules, above the module map.
void WriteModuleVerdict(const RunSummary& r, std::ostream& out) {
    // Nothing is written when no significance was computed.
    if (!r.significance.computed) return;
    const significance::ModuleVerdict& m = r.significance.modules;
    out << "<p class=\"verdict" << (m.significant ? " significant" : "")
        << "\" id=\"module-verdict\"><b>Modules: "
        << (m.tested ? (m.significant ? "significant" : "not significant") : "not tested")
        << "</b>";
    if (!m.tested) {
        out << HtmlEscape(m.reason) << "</p>\n";
        return;
    }
    std::string motifs;
    for (std::size_t i = 0; i < m.motifIds.size(); ++i) {
        // Joins the ids as a list: "2, 5 and 7". A single id stands alone, and two ids become "2
        // and 5".
        motifs += (i == 0                       ? ""
                   : i + 1 == m.motifIds.size() ? " and "
                                                : ", ") +
                  std::to_string(m.motifIds[i]);
    }
    out << "p = " << HtmlEscape(significance::ValueText(m.log10P)) << ": "
        << Count(m.inputWithModule) << " of " << Count(m.inputSequences) << " input sequences and "
        << Count(m.controlWithModule) << " of " << Count(m.controlSequences)
        << " control sequences hold motifs " << motifs << " within " << Count(r.moduleLength)
        << " letters.</p>\n";
}

// ---- Motifs panel -----------------------------------------------------------

using Column = std::array<double, 4>;

// Information content of a column in bits (0 to 2), from its frequencies
// scaled to sum 1; *scaled receives them. A column that sums to 0 holds 0.
double ColumnBits(const Column& row, Column* scaled) {
    double sum = 0;
    // Negative, NaN and infinite entries count as 0, both in the sum and in the scaled
    // frequencies.
    for (double v : row) sum += v > 0 && std::isfinite(v) ? v : 0.0;
    double bits = 2.0;
    for (int b = 0; b < 4; ++b) {
        const double v = row[b] > 0 && std::isfinite(row[b]) ? row[b] : 0.0;
        (*scaled)[b] = sum > 0 ? v / sum : 0.0;
        // bits starts at 2, the maximum for four letters, and subtracts the entropy. Frequencies
        // 0.5, 0.5, 0 and 0 give 2 - 1 = 1 bit.
        if ((*scaled)[b] > 0) bits += (*scaled)[b] * std::log2((*scaled)[b]);
    }
    if (sum <= 0) return 0.0;
    // Clamped to [0, 2] to absorb rounding error.
    return std::min(2.0, std::max(0.0, bits));
}

// Draws one logo as an SVG: the bits axis with ticks at 0, 1 and 2, then one group per column with
// a tooltip of its scaled frequencies and bits.
void WriteLogo(const std::vector<Column>& rows, const char* strand, const std::string& caption,
               std::ostream& out) {
    const int width = static_cast<int>(rows.size());
    // The plot is 2 bits high, so the base line sits at y 120 (8 + 112).
    const double plotHeight = 2 * kLogoBit;
    const double base = kLogoTop + plotHeight;
    const double svgWidth = kLogoLeft + width * kLogoColumn + 8;
    const double svgHeight = base + kLogoBottom;
    out << "<figure><svg class=\"logo\" data-strand=\"" << strand << "\" width=\""
        << Fixed(svgWidth, 0) << "\" height=\"" << Fixed(svgHeight, 0) << "\" viewBox=\"0 0 "
        << Fixed(svgWidth, 0) << ' ' << Fixed(svgHeight, 0) << "\" role=\"img\" aria-label=\""
        << HtmlEscape(caption) << "\">";
    // Bits axis with ticks at 0, 1 and 2.
    const double axisX = kLogoLeft - 4;
    out << "<path class=\"axis\" d=\"M" << Fixed(axisX, 1) << ',' << Fixed(kLogoTop, 1) << "V"
        << Fixed(base, 1) << "\"/>";
    for (int bit = 0; bit <= 2; ++bit) {
        const double y = base - bit * kLogoBit;
        out << "<path class=\"axis\" d=\"M" << Fixed(axisX - 4, 1) << ',' << Fixed(y, 1) << "H"
            << Fixed(axisX, 1) << "\"/><text class=\"ticklabel\" x=\"" << Fixed(axisX - 6, 1)
            << "\" y=\"" << Fixed(y + 3.5, 1) << "\" text-anchor=\"end\">" << bit << "</text>";
    }
    // The rotated "bits" label is centred at y 64, the height of the 1-bit tick.
    out << "<text class=\"ticklabel\" transform=\"translate(9," << Fixed(kLogoTop + kLogoBit, 1)
        << ") rotate(-90)\" text-anchor=\"middle\">bits</text>";
    out << "<path class=\"axis\" d=\"M" << Fixed(axisX, 1) << ',' << Fixed(base, 1) << "H"
        << Fixed(kLogoLeft + width * kLogoColumn, 1) << "\"/>";
    for (int j = 0; j < width; ++j) {
        // f receives the column's frequencies scaled to sum 1, which set the proportions of the
        // letters.
        Column f{};
        const double bits = ColumnBits(rows[j], &f);
        const double x = kLogoLeft + j * kLogoColumn;
        out << "<g class=\"col\"><title>Column " << j + 1 << ": A " << Fixed(f[0], 3) << ", C "
            << Fixed(f[1], 3) << ", G " << Fixed(f[2], 3) << ", T " << Fixed(f[3], 3) << "; "
            << Fixed(bits, 2) << " bits</title>";
        std::array<int, 4> order = {{0, 1, 2, 3}};
        // The stable sort puts the rarest base first, so it is stacked at the bottom and the most
        // frequent letter ends on top. Ties keep the order A, C, G, T.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return f[a] < f[b]; });
        double y = base;
        for (int b : order) {
            // Letter height is frequency times bits times 56 px. A frequency of 0.8 in a 1.5-bit
            // column gives 67.2 px. Glyphs are 100 units tall, so the vertical scale is h / 100.
            const double h = f[b] * bits * kLogoBit;
            // Slivers under 0.05 px are skipped and take no stack height.
            if (h < 0.05) continue;
            y -= h;
            out << "<use href=\"#glyph-" << kBases[b] << "\" transform=\"translate("
                << Fixed(x + 1, 2) << ' ' << Fixed(y, 2) << ") scale("
                << Fixed((kLogoColumn - 2) / 100.0, 3) << ' ' << Fixed(h / 100.0, 4) << ")\"/>";
        }
        // Columns are numbered from 1 under the axis.
        out << "<text class=\"ticklabel\" x=\"" << Fixed(x + kLogoColumn / 2, 1) << "\" y=\""
            << Fixed(base + 13, 1) << "\" text-anchor=\"middle\">" << j + 1 << "</text></g>";
    }
    out << "</svg><figcaption>" << HtmlEscape(caption) << "</figcaption></figure>";
}

void WriteSiteTable(const RunSummary& r, const SummaryMotif& motif, std::ostream& out) {
    // At most kReportSiteRows sites are listed, in the order of motif.sites. The note below counts
    // the rest.
    const int shown = std::min<int>(static_cast<int>(motif.sites.size()), kReportSiteRows);
    out << "<h4>Sites (" << Count(static_cast<long long>(motif.sites.size())) << ")</h4>"
        << "<div class=\"sitebox\"><table "
           "class=\"sites\"><thead><tr><th>Sequence</th><th>Strand</th>"
           "<th>Position</th><th>Frequency</th><th>Letters</th></tr></thead><tbody>\n";
    for (int i = 0; i < shown; ++i) {
        const SummarySite& site = motif.sites[i];
        out << "<tr><td>" << SequenceName(r, site.seq) << "</td><td>" << (site.forward ? '+' : '-')
            << "</td><td class=\"num\">" << site.pos << "</td><td class=\"num\">"
            << Fixed(site.frequency, 3) << "</td><td class=\"letters\">" << HtmlEscape(site.letters)
            << "</td></tr>\n";
    }
    out << "</tbody></table>";
    const long long left = static_cast<long long>(motif.sites.size()) - shown;
    if (left > 0) {
        out << "<p class=\"note\">" << Plural(left, "more site is", "more sites are")
            << " not listed here: every site is in sites.bed and in the results file.</p>";
    }
    out << "</div>\n";
}

void WriteMotifsPanel(const RunSummary& r, std::ostream& out) {
    out << "<section id=\"motifs\"><h2>Motifs</h2>\n<p class=\"note\">Letter height: the "
           "base's frequency times the column's information content in bits (2 at most). "
           "Positions are 0-based on the forward strand.</p>\n";
    for (const SummaryMotif& motif : r.motifs) {
        out << "<div class=\"motif\" id=\"motif-" << motif.id << "\"><h3>Motif " << motif.id
            << "</h3>\n";
        // A motif without sites gets a short note and no logo, verdict or table; its siteCount
        // still shows how many final sites it had.
        if (!motif.hasSites) {
            out << "<p class=\"nosites\">No sites found! <span class=\"leftout\">Left out of "
                   "motifs.meme and the site files: "
                << Plural(motif.siteCount, "final site", "final sites")
                << ", a motif needs 3.</span></p></div>\n";
            continue;
        }
        out << "<p>Consensus <code>" << HtmlEscape(motif.consensus) << "</code>, width "
            << motif.width << ", " << Plural(motif.siteCount, "site", "sites") << "</p>\n";
        const int w = static_cast<int>(motif.frequencies.size());
        std::vector<Column> reverse(w);
        for (int j = 0; j < w; ++j) {
            // Reverse complement: column j reads column w-1-j, with bases swapped by 3-b. In the
            // order A, C, G, T, A and T mirror each other, as do C and G.
            for (int b = 0; b < 4; ++b) reverse[j][b] = motif.frequencies[w - 1 - j][3 - b];
        }
        out << "<div class=\"logos\">";
        // Both logos and the verdict share one flex box, so they wrap together.
        WriteLogo(motif.frequencies, "forward", "Motif " + std::to_string(motif.id), out);
        WriteLogo(reverse, "reverse", "Motif " + std::to_string(motif.id) + ", reverse complement",
                  out);
        WriteMotifVerdict(r, motif, out);
        out << "</div>\n";
        WriteSiteTable(r, motif, out);
        out << "</div>\n";
    }
    out << "</section>\n";
}

// ---- Module map -------------------------------------------------------------

struct MapSite {
    int motif;  // index into summary.motifs
    const SummarySite* site;
};

// The module-probability track of sequence s under its line: the highest
// probability within each pixel, drawn as a filled step outline.
void WriteTrack(const RunSummary& r, int s, int length, double scale, std::ostream& out) {
    // The grey base line spans the sequence's full drawn length, even where no tally exists.
    const double x0 = kMapPad;
    out << "<path class=\"trackbase\" d=\"M" << Fixed(x0, 1) << ',' << Fixed(kMapTrackBase, 1)
        << "H" << Fixed(x0 + length * scale, 1) << "\"/>";
    // A sequence with no tally row gets only the base line.
    if (s >= static_cast<int>(r.moduleTally.size())) return;
    const std::vector<int>& row = r.moduleTally[s];
    // Only positions covered by both the sequence length and the tally row are drawn.
    const int n = std::min<int>(length, static_cast<int>(row.size()));
    if (n <= 0) return;
    // pixels rounds the drawn length up: a 10-letter row at scale 0.25 uses ceil(2.5) = 3 bins.
    // Truncating p * scale picks the bin, so position 9 falls in bin 2.
    const int pixels = std::max(1, static_cast<int>(std::ceil(n * scale)));
    std::vector<double> peak(pixels, 0.0);
    for (int p = 0; p < n; ++p) {
        const int i = std::min(pixels - 1, static_cast<int>(p * scale));
        const double v = ModuleProbability(r, s, p);
        // Probabilities are clamped to [0, 1]. A non-finite value leaves its bin as it was.
        if (std::isfinite(v)) peak[i] = std::max(peak[i], std::min(1.0, std::max(0.0, v)));
    }
    bool any = false;
    for (double v : peak) any = any || v > 0;
    // A sequence whose bins are all 0 gets only the base line.
    if (!any) return;
    out << "<path class=\"track\" d=\"M" << Fixed(x0, 1) << ',' << Fixed(kMapTrackBase, 1);
    std::string last;
    for (int i = 0; i < pixels; ++i) {
        const std::string y = Fixed(kMapTrackBase - peak[i] * kMapTrackHeight, 1);
        // Consecutive bins with the same printed height share one vertical move and one horizontal
        // run, so a long flat stretch becomes a single segment.
        if (y != last) out << "V" << y;
        last = y;
        // A horizontal run ends where the next bin's height differs, or at the last bin. The last
        // bin's right edge stops at the sequence's drawn length rather than at the full pixel.
        if (i + 1 == pixels || Fixed(kMapTrackBase - peak[i + 1] * kMapTrackHeight, 1) != y) {
            out << "H" << Fixed(x0 + std::min<double>(i + 1, n * scale), 1);
        }
    }
    // Closing down to the base makes a filled area; its tooltip gives the highest bin value.
    out << "V" << Fixed(kMapTrackBase, 1) << "Z\"><title>Module probability, highest "
        << Fixed(*std::max_element(peak.begin(), peak.end()), 3) << "</title></path>";
}

void WriteSequenceRow(const RunSummary& r, int s, const std::vector<int>& modules,
                      const std::vector<MapSite>& sites, double scale, std::ostream& out) {
    const SummarySequence& seq = r.sequences[s];
    const std::string name = SequenceName(r, s);
    out << "<div class=\"seqrow\"><div class=\"seqname\" title=\"" << name << "\">"
        << "<span class=\"name\">" << name << "</span> <span class=\"seqinfo\">("
        << Count(seq.length) << " bp, "
        << Plural(static_cast<long long>(modules.size()), "module", "modules") << ", "
        << Plural(static_cast<long long>(sites.size()), "site", "sites") << ")</span></div>";
    const double svgWidth = kMapWidth + 2 * kMapPad;
    out << "<svg class=\"seqmap\" width=\"" << Fixed(svgWidth, 0) << "\" height=\""
        << Fixed(kMapRowHeight, 0) << "\" viewBox=\"0 0 " << Fixed(svgWidth, 0) << ' '
        << Fixed(kMapRowHeight, 0) << "\">";
    const double x0 = kMapPad;
    for (int m : modules) {
        const SummaryModule& module = r.modules[m];
        // Module bounds are clipped to the sequence and drawn at least 1 px wide, so short modules
        // stay visible. The tooltip still shows the unclipped positions, with the end inclusive.
        const int start = std::max(0, module.start);
        const int end = std::min(seq.length, module.end);
        const double w = std::max(1.0, (end - start) * scale);
        out << "<rect class=\"module\" x=\"" << Fixed(x0 + start * scale, 1) << "\" y=\""
            << Fixed(kMapLine - kMapSite - 4, 1) << "\" width=\"" << Fixed(w, 1) << "\" height=\""
            << Fixed(2 * kMapSite + 8, 1) << "\" rx=\"3\"><title>" << ModuleId(m) << ", positions "
            << module.start << " to " << module.end - 1 << ", peak probability "
            << Fixed(module.peakProbability, 3);
        if (!module.siteLabels.empty()) out << ", sites " << HtmlEscape(module.siteLabels);
        out << "</title></rect>";
    }
    out << "<path class=\"seqline\" d=\"M" << Fixed(x0, 1) << ',' << Fixed(kMapLine, 1) << "H"
        << Fixed(x0 + std::max(1.0, seq.length * scale), 1) << "\"/>";
    for (const MapSite& mark : sites) {
        const SummarySite& site = *mark.site;
        const SummaryMotif& motif = r.motifs[mark.motif];
        // Forward-strand marks sit just above the line and reverse-strand marks just below it: y
        // 15 and y 27, with the line at 26.
        const double y = site.forward ? kMapLine - kMapSite - 1 : kMapLine + 1;
        out << "<rect class=\"site\" data-motif=\"" << motif.id << "\" fill=\""
            << MotifColour(mark.motif) << "\" x=\"" << Fixed(x0 + site.pos * scale, 1) << "\" y=\""
            << Fixed(y, 1) << "\" width=\"" << Fixed(std::max(1.5, site.width * scale), 1)
            << "\" height=\"" << Fixed(kMapSite, 1) << "\"><title>Motif " << motif.id << ", "
            << (site.forward ? '+' : '-') << " strand, position " << site.pos << ", frequency "
            << Fixed(site.frequency, 3) << ", " << HtmlEscape(site.letters) << "</title></rect>";
    }
    WriteTrack(r, s, seq.length, scale, out);
    out << "</svg></div>\n";
}

// Groups the modules by sequence, picks the rows to draw, gathers their sites by motif and draws
// every row at one shared scale.
void WriteModuleMap(const RunSummary& r, std::ostream& out) {
    const int n = static_cast<int>(r.sequences.size());
    std::vector<std::vector<int>> modulesOf(n);
    // peak starts at -1, so any module's probability, even 0, raises it. Sequences without modules
    // keep -1.
    std::vector<double> peak(n, -1.0);
    for (int m = 0; m < static_cast<int>(r.modules.size()); ++m) {
        const int s = r.modules[m].seq;
        if (s < 0 || s >= n) continue;
        modulesOf[s].push_back(m);
        peak[s] = std::max(peak[s], r.modules[m].peakProbability);
    }
    std::vector<int> order(n);
    for (int s = 0; s < n; ++s) order[s] = s;
    // Only above kReportMapSequences sequences is the order changed and cut. Otherwise every
    // sequence is drawn in input order.
    const bool capped = n > kReportMapSequences;
    if (capped) {
        // Sequences with modules first, by peak probability; the others keep input order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool ma = !modulesOf[a].empty(), mb = !modulesOf[b].empty();
            if (ma != mb) return ma;
            // Among sequences with modules, the higher peak comes first. Ties, and all sequences
            // without modules, keep input order through the stable sort.
            return ma && peak[a] > peak[b];
        });
        // The cut comes after the sort, so the sequences with the highest peaks are kept.
        order.resize(kReportMapSequences);
    }
    std::vector<char> drawn(n, 0);
    // drawn marks the sequences that are kept, so sites are gathered only for rows that will be
    // written.
    for (int s : order) drawn[s] = 1;
    std::vector<std::vector<MapSite>> sitesOf(n);
    for (int k = 0; k < static_cast<int>(r.motifs.size()); ++k) {
        for (const SummarySite& site : r.motifs[k].sites) {
            // Sites on out-of-range sequence indexes are ignored. MapSite keeps a pointer into
            // r.motifs[k].sites, so r must stay unchanged while the map is written.
            if (site.seq >= 0 && site.seq < n && drawn[site.seq])
                sitesOf[site.seq].push_back(MapSite{k, &site});
        }
    }
    int longest = 1;
    for (int s : order) longest = std::max(longest, r.sequences[s].length);
    // One scale for all rows keeps lengths comparable: the longest drawn sequence spans 860 px, so
    // 4,300 bp gives 0.2 px per letter. longest starts at 1, so there is no division by zero.
    const double scale = kMapWidth / longest;

    out << "<section id=\"map\" class=\"map\"><h2>Module map</h2>\n<p class=\"note\">";
    if (capped) {
        int leftWithModules = 0;
        // Counts the sequences cut from the map that still hold modules.
        for (int s = 0; s < n; ++s) leftWithModules += !drawn[s] && !modulesOf[s].empty();
        out << "Showing " << Count(kReportMapSequences) << " of " << Count(n)
            << " sequences: those that hold modules first, by their peak module probability. "
            << Plural(n - kReportMapSequences, "sequence is", "sequences are") << " left out ("
            << Count(leftWithModules) << " of them with modules); modules.bed lists every module.";
    } else {
        out << "All " << Plural(n, "sequence", "sequences") << ", in input order.";
    }
    out << " Lines are drawn to scale (the longest is " << Count(longest)
        << " bp). Boxes are modules; marks above a line are sites on the forward strand, below "
           "it on the reverse strand; the filled track under each line is the module "
           "probability along the sequence (0 to 1).</p>\n";
    WriteModuleVerdict(r, out);
    out << "<div class=\"legend\">";
    for (int k = 0; k < static_cast<int>(r.motifs.size()); ++k) {
        const SummaryMotif& motif = r.motifs[k];
        // Motifs without sites get no legend button, but their colour index k is still used, so
        // colours match between the legend and the marks.
        if (!motif.hasSites) continue;
        out << "<button type=\"button\" data-motif=\"" << motif.id
            << "\" aria-pressed=\"false\"><span class=\"swatch\" style=\"background:"
            << MotifColour(k) << "\"></span>Motif " << motif.id << " <code>"
            << HtmlEscape(motif.consensus) << "</code></button>";
    }
    out << "</div>\n";
    // Rows come in the order chosen above: input order, or sequences with modules first when
    // capped.
    for (int s : order) WriteSequenceRow(r, s, modulesOf[s], sitesOf[s], scale, out);
    out << "</section>\n";
}

// ---- Sampler trace ----------------------------------------------------------

void WriteTrace(const RunSummary& r, std::ostream& out) {
    out << "<section id=\"trace\"><h2>Sampler trace</h2>\n";
    const int n = static_cast<int>(r.logPosterior.size());
    std::vector<int> points;  // 1-based iterations drawn
    // The step is ceil(n / (P - 1)) with P = kReportTracePoints, which keeps the point count near
    // the cap. For a cap P of 4 and n = 10, step is 4, giving points 4, 8 and the forced 10.
    const int step =
        n > kReportTracePoints ? (n + kReportTracePoints - 2) / (kReportTracePoints - 1) : 1;
    for (int t = step; t <= n; t += step) points.push_back(t);
    // The last iteration is added whenever step does not land on it.
    if (n > 0 && (points.empty() || points.back() != n)) points.push_back(n);
    double low = 0, high = 0;
    bool any = false;
    for (int t : points) {
        const double v = r.logPosterior[t - 1];
        // Non-finite values are skipped here for the range, and later for the line.
        if (!std::isfinite(v)) continue;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    // With no finite value there is no range to scale, so only a note is written.
    if (!any) {
        out << "<p class=\"note\">No iteration was recorded.</p></section>\n";
        return;
    }
    out << "<p class=\"note\">The log posterior of the sample after each iteration";
    if (step > 1) {
        out << " (one point every " << step << " iterations and the last: " << points.size()
            << " points)";
    }
    out << ". The shaded part is the burn-in; the dashed line marks its end, after which "
           "samples are recorded; the ticks at the bottom mark the iterations with motif width "
           "and phase moves. A chain that has settled runs flat after the burn-in.</p>\n";
    // A flat trace is widened by 1 on each side so the y scale has a span that is not zero.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    const double yStep = NiceStep(high - low, 5);
    // The axis ends round outward to multiples of the step. A low of -1234.5 and a high of -1198
    // give step 10, so the axis runs from -1240 to -1190.
    const double yLow = std::floor(low / yStep) * yStep;
    const double yHigh = std::ceil(high / yStep) * yStep;
    auto X = [&](double t) {
        // A single iteration sits in the middle of the plot. Otherwise iteration 1 maps to the
        // left edge and n to the right edge.
        return n <= 1 ? (kTraceLeft + kTraceRight) / 2
                      : kTraceLeft + (t - 1) / (n - 1) * (kTraceRight - kTraceLeft);
    };
    auto Y = [&](double v) {
        return kTraceBottom - (v - yLow) / (yHigh - yLow) * (kTraceBottom - kTraceTop);
    };
    out << "<svg class=\"tracechart\" data-iterations=\"" << n << "\" width=\""
        << Fixed(kTraceWidth, 0) << "\" height=\"" << Fixed(kTraceHeight, 0) << "\" viewBox=\"0 0 "
        << Fixed(kTraceWidth, 0) << ' ' << Fixed(kTraceHeight, 0) << "\" role=\"img\" "
        << "aria-label=\"Log posterior over the iterations\">";
    if (r.burnIn > 0) {
        // The shading ends half an iteration past the last burn-in iteration, between it and the
        // first recorded one. A burnIn beyond n is clamped to n.
        const double xb = X(std::min<double>(r.burnIn, n) + 0.5);
        out << "<rect class=\"burnin\" x=\"" << Fixed(kTraceLeft, 1) << "\" y=\""
            << Fixed(kTraceTop, 1) << "\" width=\"" << Fixed(std::max(0.0, xb - kTraceLeft), 1)
            << "\" height=\"" << Fixed(kTraceBottom - kTraceTop, 1) << "\"/>";
        out << "<text class=\"ticklabel\" x=\"" << Fixed(kTraceLeft + 4, 1) << "\" y=\""
            << Fixed(kTraceTop - 6, 1) << "\">burn-in</text>";
        // The boundary and its label appear only when recorded iterations follow the burn-in.
        if (r.burnIn < n) {
            out << "<path class=\"boundary\" d=\"M" << Fixed(xb, 1) << ',' << Fixed(kTraceTop, 1)
                << "V" << Fixed(kTraceBottom, 1) << "\"><title>End of the burn-in: iteration "
                << r.burnIn << "</title></path><text class=\"ticklabel\" x=\"" << Fixed(xb + 4, 1)
                << "\" y=\"" << Fixed(kTraceTop - 6, 1) << "\">sampling</text>";
        }
    }
    // Axes with their ticks.
    out << "<path class=\"axis\" d=\"M" << Fixed(kTraceLeft, 1) << ',' << Fixed(kTraceTop, 1) << "V"
        << Fixed(kTraceBottom, 1) << "H" << Fixed(kTraceRight, 1) << "\"/>";
    // Tick labels get just enough decimals for the step; step 0.5 gives one decimal.
    const int yDecimals = StepDecimals(yStep);
    // The half-step slack keeps a tick at yHigh despite floating-point drift in yLow + i * yStep.
    for (int i = 0; yLow + i * yStep <= yHigh + yStep / 2; ++i) {
        const double v = yLow + i * yStep;
        const double y = Y(v);
        out << "<path class=\"axis\" d=\"M" << Fixed(kTraceLeft - 4, 1) << ',' << Fixed(y, 1) << "H"
            << Fixed(kTraceLeft, 1) << "\"/><text class=\"ticklabel\" x=\""
            << Fixed(kTraceLeft - 7, 1) << "\" y=\"" << Fixed(y + 3.5, 1)
            << "\" text-anchor=\"end\">" << Fixed(v, yDecimals) << "</text>";
    }
    // Iteration ticks fall on whole multiples of the step, which is at least 1, starting from the
    // step rather than from 0.
    const double xStep = std::max(1.0, NiceStep(n, 8));
    for (double t = xStep; t <= n + 0.5; t += xStep) {
        const double x = X(t);
        out << "<path class=\"axis\" d=\"M" << Fixed(x, 1) << ',' << Fixed(kTraceBottom, 1) << "V"
            << Fixed(kTraceBottom + 4, 1) << "\"/><text class=\"ticklabel\" x=\"" << Fixed(x, 1)
            << "\" y=\"" << Fixed(kTraceBottom + 15, 1) << "\" text-anchor=\"middle\">"
            << Fixed(t, 0) << "</text>";
    }
    out << "<text class=\"ticklabel\" x=\"" << Fixed((kTraceLeft + kTraceRight) / 2, 1) << "\" y=\""
        << Fixed(kTraceHeight - 6, 1) << "\" text-anchor=\"middle\">iteration</text>"
        << "<text class=\"ticklabel\" transform=\"translate(12,"
        << Fixed((kTraceTop + kTraceBottom) / 2, 1)
        << ") rotate(-90)\" text-anchor=\"middle\">log posterior</text>";
    for (int t : r.widthMoveIterations) {
        // Iterations outside 1 to n are not marked.
        if (t < 1 || t > n) continue;
        out << "<path class=\"widthmove\" d=\"M" << Fixed(X(t), 1) << ','
            << Fixed(kTraceBottom - 7, 1) << "V" << Fixed(kTraceBottom, 1)
            << "\"><title>Width and phase moves at iteration " << t << "</title></path>";
    }
    out << "<polyline class=\"trace\" points=\"";
    bool first = true;
    for (int t : points) {
        const double v = r.logPosterior[t - 1];
        // Non-finite points are left out of the polyline, which then joins their neighbours
        // directly.
        if (!std::isfinite(v)) continue;
        if (!first) out << ' ';
        first = false;
        out << Fixed(X(t), 1) << ',' << Fixed(Y(v), 1);
    }
    out << "\"/></svg>\n</section>\n";
}

// U+FFFD, in place of a byte the page cannot show.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence that begins at text[i] (a
// byte from 0x80 up), or 0 when none does (a Latin-1 byte, a stray
// continuation byte, a cut, overlong or surrogate sequence).
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    // The lead byte fixes the length. C0, C1 and F5 upwards are never leads, which rules out
    // overlong two-byte forms and values beyond U+10FFFF.
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        // After E0 the second byte must be A0 or more, which rules out overlong three-byte forms.
        // After ED it must stop at 9F, which excludes the surrogates D800 to DFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        // After F0 the second byte must be 90 or more, which rules out overlong four-byte forms.
        // After F4 it must stop at 8F, so the value stays at or below U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of text is malformed.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        // Only the second byte has the narrowed range; later bytes may be any continuation byte
        // from 80 to BF.
        if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    }
    return n;
}

}  // namespace

// Escapes the five characters that are special in HTML, so the result can go into text and into
// double- or single-quoted attributes.
std::string HtmlEscape(const std::string& text) {
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                s += "&amp;";
                break;
            case '<':
                s += "&lt;";
                break;
            case '>':
                s += "&gt;";
                break;
            case '"':
                s += "&quot;";
                break;
            case '\'':
                s += "&#39;";
                break;
            default:
                // Tab and newline pass through. Other control bytes and DEL become U+FFFD, so they
                // never reach the page.
                if ((u < 0x20 && c != '\t' && c != '\n') || u == 0x7f) {
                    s += kReplacement;
                } else if (u < 0x80) {
                    s += c;
                } else {
                    const std::size_t n = Utf8Length(text, i);
                    if (n == 0) {
                        s += kReplacement;
                    } else {
                        // A valid multi-byte character is copied whole and the loop skips its
                        // continuation bytes. An invalid lead byte is replaced on its own, and the
                        // next byte is examined afresh.
                        s.append(text, i, n);
                        i += n - 1;
                    }
                }
        }
    }
    return s;
}

void WriteHtmlReport(const RunSummary& r, std::ostream& out) {
    // The title is escaped once and written into both the title element and the page heading.
    const std::string title = "Tessalune report: " + HtmlEscape(r.seqFile);
    // The Content-Security-Policy allows only the inline style and script; with default-src
    // 'none', the page loads no other resource.
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
        << title << "</title>\n<style>" << kStyle << "</style>\n<script>" << kScript
        << "</script>\n</head>\n<body>\n";
    WriteGlyphs(out);
    out << "<header><h1>" << title << "</h1><p>" << HtmlEscape(r.version) << " &middot; "
        << Plural(static_cast<long long>(r.sequences.size()), "sequence", "sequences")
        << " &middot; " << Plural(r.motifCount, "motif", "motifs") << " &middot; "
        << Plural(static_cast<long long>(r.modules.size()), "module", "modules")
        << "</p></header>\n<main>\n";
    // The sections follow in this order. The script looks up the map by its id "map" once the page
    // has loaded.
    WriteRunPanel(r, out);
    WriteMotifsPanel(r, out);
    WriteModuleMap(r, out);
    WriteTrace(r, out);
    out << "</main>\n</body>\n</html>\n";
}
