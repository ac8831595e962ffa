// The HTML report written from hand-made summaries: names from the input are
// escaped, nothing is loaded from elsewhere, motifs without sites say so, the
// module map stays light with thousands of sequences, the trace is thinned
// for long runs, and odd summaries give no NaN or infinity. How the page
// renders is judged in a real browser (HtmlReportBrowserTest).

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "export/HtmlReport.h"
#include "export/StandardFiles.h"
#include "support/TestSupport.h"

using testsupport::ScratchDir;

namespace {

std::string Page(const RunSummary& summary) {
    std::ostringstream out;
    WriteHtmlReport(summary, out);
    return out.str();
}

std::size_t Occurrences(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// Every value of attribute `name` in the page.
std::vector<std::string> AttributeValues(const std::string& page, const std::string& name) {
    std::vector<std::string> values;
    const std::string key = " " + name + "=\"";
    for (std::size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        values.push_back(page.substr(from, page.find('"', from) - from));
    }
    return values;
}

// True when the page prints a number that is not finite ("nan", "-inf", ...).
bool HasNonFinite(const std::string& page) {
    for (const char* word : {"nan", "inf"}) {
        for (std::size_t at = page.find(word); at != std::string::npos;
             at = page.find(word, at + 1)) {
            const bool letterBefore =
                at > 0 && std::isalpha(static_cast<unsigned char>(page[at - 1]));
            const bool letterAfter =
                at + 3 < page.size() && std::isalpha(static_cast<unsigned char>(page[at + 3]));
            if (!letterBefore && !letterAfter) return true;
        }
    }
    return false;
}

// A small finished run: two sequences, motif 1 with three sites, motif 2
// without sites, one module, a trace of 20 iterations.
RunSummary SmallSummary() {
    RunSummary r;
    r.version = "Tessalune 1.0";
    r.commandLine = "./Tessalune -i in.fa -K 2 --outdir out";
    r.seed = 5;
    r.resultsFile = "Output.txt";
    r.motifCount = 2;
    r.moduleLength = 60;
    r.minWidth = 5;
    r.maxWidth = 8;
    r.iterations = 20;
    r.burnIn = 14;
    r.threshold = 0.5;
    r.seqFile = "in.fa";
    r.sequences = {{">one", 120}, {">two", 80}};
    r.totalLength = 200;
    SummaryMotif m1;
    m1.id = 1;
    m1.width = 5;
    m1.siteCount = 3;
    m1.hasSites = true;
    m1.consensus = "TGACA";
    m1.frequencies = {
        {{0, 0, 0, 1}}, {{0, 0, 1, 0}}, {{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0.5, 0.2, 0.2, 0.1}}};
    m1.sites = {{0, 10, 5, true, 0.9, "TGACA"},
                {0, 30, 5, false, 0.7, "TGACA"},
                {1, 4, 5, true, 0.6, "TGACA"}};
    SummaryMotif m2;
    m2.id = 2;
    m2.width = 6;
    r.motifs = {m1, m2};
    r.modules = {{0, 5, 64, 0.8, "+1(10)-1(30)"}};
    r.moduleTally = {std::vector<int>(120, 3), std::vector<int>(80, 0)};
    r.moduleDivisor = 7;
    for (int t = 1; t <= 20; ++t) r.logPosterior.push_back(-100.0 + t);
    r.widthMoveIterations = {};
    r.bestLogPosterior = -80;
    return r;
}

}  // namespace

TEST(HtmlReport, EscapeTable) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain name_1.fa", "plain name_1.fa"},
        {"<script>", "&lt;script&gt;"},
        {"a&b \"c\" 'd'", "a&amp;b &quot;c&quot; &#39;d&#39;"},
        {"tab\there", "tab\there"},
        {std::string("bell\x07") + "\x7f", "bell\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 passes through
        {"\xE2\x82\xAC \xF0\x9F\xA7\xAC", "\xE2\x82\xAC \xF0\x9F\xA7\xAC"},
        // Bytes that are not UTF-8 become U+FFFD: Latin-1, a stray continuation
        // byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF.
        {"caf\xE9 x", "caf\xEF\xBF\xBD x"},
        {"\x80"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEscape(c.first), c.second) << c.first;
}

TEST(HtmlReport, NamesFromTheInputAreEscapedEverywhere) {
    RunSummary r = SmallSummary();
    const std::string evil = "<img src=x onerror=\"alert('&')\">";
    r.sequences[0].name = ">" + evil;
    r.seqFile = evil + ".fa";
    r.commandLine = "./Tessalune -i '" + evil + ".fa'";
    r.resultsFile = "my results #1.txt";
    const std::string page = Page(r);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("onerror=\""), std::string::npos);
    // The name shows in the site table, the map row and its tooltip.
    EXPECT_GE(Occurrences(page, HtmlEscape(evil)), 4u);
    EXPECT_NE(page.find("href=\"my%20results%20%231.txt\""), std::string::npos);
    EXPECT_EQ(Occurrences(page, "<script>"), 1u) << "only the page's own script";
}

TEST(HtmlReport, NothingIsLoadedFromElsewhere) {
    const std::string page = Page(SmallSummary());
    EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'"),
              std::string::npos);
    EXPECT_TRUE(AttributeValues(page, "src").empty());
    EXPECT_EQ(page.find("url("), std::string::npos);
    EXPECT_EQ(page.find("@import"), std::string::npos);
    const std::vector<std::string> links = {
        "Output.txt", "Output.txt_modpr.txt", "motifs.meme",    "sites.bed",   "sites.tsv",
        "sites.gff3", "modules.bed",          "modpr.bedgraph", "summary.json"};
    std::vector<std::string> files;
    for (const std::string& href : AttributeValues(page, "href")) {
        if (href.rfind("#glyph-", 0) != 0) files.push_back(href);
    }
    EXPECT_EQ(files, links);

    // With several runs the report lies in run_r/, the results file one level up.
    RunSummary second = SmallSummary();
    second.runIndex = 2;
    second.runCount = 3;
    const std::string runPage = Page(second);
    EXPECT_NE(runPage.find("href=\"../Output.txt\""), std::string::npos);
    EXPECT_NE(runPage.find("2 of 3"), std::string::npos);
}

TEST(HtmlReport, MotifsLogosAndSites) {
    const std::string page = Page(SmallSummary());
    // Motif 1: a logo and its reverse complement, five columns each; motif 2 says so.
    EXPECT_EQ(Occurrences(page, "<svg class=\"logo\" data-strand=\"forward\""), 1u);
    EXPECT_EQ(Occurrences(page, "<svg class=\"logo\" data-strand=\"reverse\""), 1u);
    EXPECT_EQ(Occurrences(page, "<g class=\"col\">"), 10u);
    EXPECT_NE(page.find("<p class=\"nosites\">No sites found! <span class=\"leftout\">Left out "
                        "of motifs.meme and the site files: 0 final sites, a motif needs "
                        "3.</span></p>"),
              std::string::npos);
    // A pure column is 2 bits: its letter fills the whole height, 112 px.
    EXPECT_NE(page.find("<title>Column 1: A 0.000, C 0.000, G 0.000, T 1.000; 2.00 bits</title>"
                        "<use href=\"#glyph-T\" transform=\"translate(37.00 8.00) scale(0.220 "
                        "1.1200)\"/>"),
              std::string::npos);
    // The reverse complement starts with the complement of the last column.
    const std::size_t reverse = page.find("data-strand=\"reverse\"");
    EXPECT_NE(page.find("<title>Column 1: A 0.100, C 0.200, G 0.200, T 0.500;", reverse),
              std::string::npos);
    // The site table: sequence (without ">"), strand, position, frequency, letters.
    EXPECT_NE(page.find("<tr><td>one</td><td>-</td><td class=\"num\">30</td><td "
                        "class=\"num\">0.700</td><td class=\"letters\">TGACA</td></tr>"),
              std::string::npos);
    // The map: each sequence once, with its module and sites.
    EXPECT_EQ(Occurrences(page, "<div class=\"seqrow\">"), 2u);
    EXPECT_EQ(Occurrences(page, "<rect class=\"module\""), 1u);
    EXPECT_EQ(Occurrences(page, "<rect class=\"site\""), 3u);
    EXPECT_NE(page.find("(120 bp, 1 module, 2 sites)"), std::string::npos);
    EXPECT_NE(page.find("All 2 sequences, in input order."), std::string::npos);
}

TEST(HtmlReport, VerdictsBesideTheLogosAndOnTheModules) {
    RunSummary r = SmallSummary();
    EXPECT_EQ(Page(r).find("class=\"verdict"), std::string::npos) << "a run not judged";
    r.significance.computed = true;
    r.significance.copies = 100;
    r.significance.controlLetters = 20000;
    significance::MotifVerdict v;
    v.id = 1;
    v.tested = true;
    v.significant = true;
    v.word = "TGACA";
    v.inputUnits = 2;
    v.inputHits = 2;
    v.controlUnits = 200;
    v.controlHits = 3;
    v.log10P = -5.2;
    v.log10E = -4.9;
    r.significance.motifs = {v};
    r.significance.modules.reason = "fewer than two significant motifs";
    const std::string page = Page(r);
    const std::size_t logos = page.find("data-strand=\"reverse\"");
    const std::size_t verdict = page.find(
        "<div class=\"verdict significant\"><b>Significant</b>E = "
        "1.3e-05, p = 6.3e-06<br>Its word <code>TGACA</code> "
        "lies in 2 of 2 input units");
    EXPECT_NE(verdict, std::string::npos);
    EXPECT_LT(logos, verdict);
    EXPECT_LT(verdict, page.find("<h4>Sites"));
    EXPECT_NE(page.find("<p class=\"verdict\" id=\"module-verdict\"><b>Modules: not tested</b>"
                        "fewer than two significant motifs</p>"),
              std::string::npos);
    EXPECT_NE(page.find("<th>Significance</th><td>100 shuffled copies of each sequence"),
              std::string::npos);
}

TEST(HtmlReport, ThousandsOfSequencesAreCappedWithModulesFirst) {
    RunSummary r = SmallSummary();
    const int n = kReportMapSequences + 300;
    r.sequences.clear();
    r.moduleTally.clear();
    r.modules.clear();
    for (int s = 0; s < n; ++s) {
        r.sequences.push_back({">s" + std::to_string(s), 100});
        r.moduleTally.push_back(std::vector<int>(100, 1));
    }
    // Modules in the last 10 sequences, the last one with the highest peak.
    for (int s = n - 10; s < n; ++s) r.modules.push_back({s, 0, 59, 0.5 + 0.01 * (s - n + 10), ""});
    const std::string page = Page(r);
    EXPECT_EQ(Occurrences(page, "<div class=\"seqrow\">"),
              static_cast<std::size_t>(kReportMapSequences));
    const std::size_t first = page.find("<div class=\"seqrow\">");
    EXPECT_EQ(page.find("<span class=\"name\">s" + std::to_string(n - 1) + "</span>"),
              page.find("<span class=\"name\">", first));
    EXPECT_NE(page.find("300 sequences are left out (0 of them with modules); modules.bed"),
              std::string::npos);
    EXPECT_LT(page.size(), 2000000u);
}

TEST(HtmlReport, TraceHasOnePointPerIterationUpToTheCap) {
    for (int n : {1, 2000, 2001, 10000}) {
        RunSummary r = SmallSummary();
        r.iterations = n;
        r.burnIn = static_cast<int>(n * 0.7);
        r.logPosterior.assign(n, 0.0);
        for (int t = 0; t < n; ++t) r.logPosterior[t] = std::sin(t * 0.01);
        const std::string page = Page(r);
        const std::vector<std::string> points = AttributeValues(page, "points");
        ASSERT_EQ(points.size(), 1u);
        const std::size_t count = Occurrences(points[0], ",");
        if (n <= kReportTracePoints) {
            EXPECT_EQ(count, static_cast<std::size_t>(n));
        } else {
            EXPECT_LE(count, static_cast<std::size_t>(kReportTracePoints)) << n;
            EXPECT_GT(count, static_cast<std::size_t>(kReportTracePoints / 2)) << n;
            EXPECT_NE(page.find(" iterations and the last: "), std::string::npos);
            // The last iteration is drawn at the right end.
            EXPECT_EQ(points[0].substr(points[0].rfind(' ') + 1, 6), "886.0,");
        }
    }
}

TEST(HtmlReport, OddSummariesGiveNoNanOrInfinity) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<RunSummary> cases(4);
    cases[1] = SmallSummary();  // constant trace with a value that is not finite
    cases[1].logPosterior.assign(20, -5.0);
    cases[1].logPosterior[3] = -inf;
    cases[1].logPosterior[4] = nan;
    cases[1].wallSeconds = nan;
    cases[2] = SmallSummary();  // a motif whose rows sum to 0, an empty sequence
    cases[2].motifs[0].frequencies[0] = {{0, 0, 0, 0}};
    cases[2].motifs[0].frequencies[1] = {{nan, inf, -1, 0}};
    cases[2].sequences[1].length = 0;
    cases[2].moduleTally[1].clear();
    cases[3] = SmallSummary();  // a module and a site that reach past the end
    cases[3].modules[0].end = 500;
    cases[3].motifs[0].sites[2].seq = 7;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string page = Page(cases[i]);
        EXPECT_FALSE(HasNonFinite(page)) << i;
        EXPECT_NE(page.find("</html>"), std::string::npos) << i;
    }
}

TEST(HtmlReport, WrittenWithTheStandardFiles) {
    ScratchDir dir;
    std::vector<std::string> failures;
    WriteStandardFiles(SmallSummary(), dir.path(), &failures);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(testsupport::ReadFile(dir.File("report.html")), Page(SmallSummary()));
}
