/*
 * Writes a run summary as one JSON object through a JsonWriter. WriteJsonSummary emits the
 * top-level fields in a fixed order and hands settings, the --accurate candidates, parameters,
 * input, motifs, modules and significance to the helpers in this file. WriteInput and WriteModules
 * each rebuild the sequence regions from the summary, so sequence ids, chromosome names and
 * coordinates agree between the two sections. WriteModules also uses the track-order helpers for
 * genome intervals and for grouping sites. Missing or untested parts become explicit nulls or
 * "reason" strings rather than absent keys; the one exception is the "accurate" object, which is
 * left out when there are no candidates.
 */
#include "export/JsonSummary.h"

#include <algorithm>
#include <vector>

#include "export/GenomeCoordinates.h"
#include "export/JsonWriter.h"
#include "export/RunFiles.h"
#include "export/TrackOrder.h"
#include "significance/Words.h"

namespace {

// The version of this file's layout; a file without the field is version 1.
constexpr int kFormatVersion = 2;

// Used for the frequency matrix and each module's peak probability; other numbers take the
// writer's default format or an explicit one.
constexpr const char* kPrinted = "%.3f";  // values the results file prints with three decimals

// The header line without its ">".
std::string HeaderText(const std::string& name) {
    // Strips only one leading '>': an empty name stays empty, and ">>x" becomes ">x".
    return !name.empty() && name[0] == '>' ? name.substr(1) : name;
}

// Writes fixed keys in a fixed order; bothStrands maps to the text "both" or "forward" rather than
// to a boolean.
void WriteParameters(const RunSummary& r, JsonWriter& json) {
    json.BeginObject("parameters");
    json.Integer("motifs", r.motifCount);
    json.Integer("moduleLength", r.moduleLength);
    json.Integer("minWidth", r.minWidth);
    json.Integer("maxWidth", r.maxWidth);
    json.Integer("iterations", r.iterations);
    json.Integer("burnIn", r.burnIn);
    json.Number("threshold", r.threshold);
    json.String("strands", r.bothStrands ? "both" : "forward");
    json.Bool("independentMotifs", r.independent);
    json.Bool("sampleParameters", r.sampleParams);
    json.Bool("sampleModuleLength", r.sampledLength);
    json.Bool("modelOdds", r.modelOdds);
    json.Bool("localCoordinates", r.localCoordinates);
    json.EndObject();
}

// Each setting becomes a key named by its option, with its JSON type picked by its kind, in the
// order of r.settings; kNone writes null, so an option without a value still appears.
void WriteSettings(const RunSummary& r, JsonWriter& json) {
    json.BeginObject("settings");
    for (const SummarySetting& setting : r.settings) {
        const char* key = setting.option.c_str();
        switch (setting.kind) {
            case SummarySetting::Kind::kFlag:
                json.Bool(key, setting.flag);
                break;
            case SummarySetting::Kind::kInteger:
                json.Integer(key, setting.integer);
                break;
            case SummarySetting::Kind::kNumber:
                json.Number(key, setting.number);
                break;
            case SummarySetting::Kind::kText:
                json.String(key, setting.text);
                break;
            case SummarySetting::Kind::kNone:
                json.Null(key);
                break;
        }
    }
    json.EndObject();
}

void WriteInput(const RunSummary& r, JsonWriter& json) {
    // The loop reads regions[s] for every sequence index, so the regions must run parallel to
    // r.sequences, one per sequence.
    const std::vector<SequenceRegion> regions = SequenceRegions(r);
    json.BeginObject("input");
    json.String("file", r.seqFile);
    json.Integer("sequenceCount", static_cast<long long>(r.sequences.size()));
    json.Integer("totalLength", r.totalLength);
    json.BeginArray("background");
    // A null key writes a bare array element.
    for (const double p : r.background) json.Number(nullptr, p);
    json.EndArray();
    json.BeginArray("sequences");
    for (std::size_t s = 0; s < r.sequences.size(); ++s) {
        json.BeginObject();
        json.String("name", HeaderText(r.sequences[s].name));
        json.String("id", regions[s].name);
        json.Integer("length", r.sequences[s].length);
        json.String("chrom", regions[s].chrom);
        json.Integer("start", regions[s].start);
        // Sequences without genome coordinates get the strand ".", whatever their minus flag says.
        json.String("strand", regions[s].genome ? (regions[s].minus ? "-" : "+") : ".");
        json.Bool("genomeCoordinates", regions[s].genome);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// A p- or E-value (given as log10): the number (never 0: at least the
// smallest normal double) and its log10 (exact, also below that).
void WriteValue(JsonWriter& json, const char* key, const char* logKey, double log10Value) {
    // The number uses three significant digits and the log three decimals; for example, -3.5
    // writes 0.000316 and -3.500.
    json.Number(key, significance::FromLog10(log10Value), "%.3g");
    json.Number(logKey, log10Value, "%.3f");
}

// A motif's verdict against the controls.
void WriteVerdict(const significance::MotifVerdict* v, JsonWriter& json) {
    // With no verdict the key is still written as null, so every motif object carries
    // "significance".
    if (!v) {
        json.Null("significance");
        return;
    }
    json.BeginObject("significance");
    json.Bool("tested", v->tested);
    json.Bool("significant", v->significant);
    WriteValue(json, "pValue", "log10PValue", v->log10P);
    WriteValue(json, "eValue", "log10EValue", v->log10E);
    // The p- and E-values above are written in both branches; the word and counts appear only for
    // a tested motif, and the reason only for an untested one.
    if (v->tested) {
        json.String("word", v->word);
        json.Number("log10WordPValue", v->log10WordP, "%.3f");
        json.Integer("inputUnits", v->inputUnits);
        json.Integer("inputUnitsWithWord", v->inputHits);
        json.Integer("controlUnits", v->controlUnits);
        json.Integer("controlUnitsWithWord", v->controlHits);
    } else {
        json.String("reason", v->reason);
    }
    json.EndObject();
}

// --accurate: the configurations tried and the one chosen (written only
// with --accurate, so other runs keep their bytes).
void WriteCandidates(const RunSummary& r, JsonWriter& json) {
    if (r.candidates.empty()) return;
    json.BeginObject("accurate");
    // The top-level configuration and options keys are written once per chosen candidate, so if no
    // candidate is chosen they are absent.
    for (const SummaryCandidate& c : r.candidates) {
        if (!c.chosen) continue;
        json.String("configuration", c.name);
        json.String("options", c.options);
    }
    json.Integer("configurationsTried", static_cast<long long>(r.candidates.size()));
    json.BeginArray("candidates");
    for (const SummaryCandidate& c : r.candidates) {
        json.BeginObject();
        json.String("configuration", c.name);
        json.String("options", c.options);
        json.Integer("trialIterations", c.pilotIterations);
        json.Integer("significantMotifs", c.significantMotifs);
        json.Number("evidence", c.evidence, "%.3f");
        // When no motif of a candidate was tested, both E-value keys are written as null to keep
        // the object's shape.
        if (c.anyTested) {
            WriteValue(json, "bestEValue", "log10BestEValue", c.bestLog10E);
        } else {
            json.Null("bestEValue");
            json.Null("log10BestEValue");
        }
        json.Bool("chosen", c.chosen);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// How the run was judged, and the verdict on its modules.
void WriteSignificance(const RunSummary& r, JsonWriter& json) {
    const significance::Report& s = r.significance;
    // If significance was not computed, the whole section is a single null.
    if (!s.computed) {
        json.Null("significance");
        return;
    }
    json.BeginObject("significance");
    json.String("controls", s.controls);
    // An empty control file path is written as null rather than as an empty string.
    if (s.controlFile.empty()) {
        json.Null("controlFile");
    } else {
        json.String("controlFile", s.controlFile);
    }
    json.Integer("shuffleWordLength", s.wordLength);
    json.Integer("copies", s.copies);
    json.Integer("controlLetters", s.controlLetters);
    json.Integer("unitLength", significance::kUnitLength);
    json.Number("wordsTried", s.wordsTried, "%.1f");
    json.Integer("motifsTried", s.motifsTried);
    json.Number("evalueThreshold", s.evalueThreshold);
    json.Number("wallSeconds", s.seconds, "%.3f");
    const significance::ModuleVerdict& m = s.modules;
    json.BeginObject("modules");
    json.Bool("tested", m.tested);
    json.Bool("significant", m.significant);
    if (m.tested) {
        json.BeginArray("motifs");
        // Writes ids in the same "Motif_<id>" form that WriteMotif uses, so the two sections can
        // be matched by string.
        for (const int id : m.motifIds) json.String(nullptr, "Motif_" + std::to_string(id));
        json.EndArray();
        WriteValue(json, "pValue", "log10PValue", m.log10P);
        json.Integer("inputSequences", m.inputSequences);
        json.Integer("inputSequencesWithModule", m.inputWithModule);
        json.Integer("controlSequences", m.controlSequences);
        json.Integer("controlSequencesWithModule", m.controlWithModule);
    } else {
        json.String("reason", m.reason);
    }
    json.EndObject();
    json.EndObject();
}

// Motif ids and widths come straight from the summary; the verdict is looked up per motif and may
// be null.
void WriteMotif(const RunSummary& r, const SummaryMotif& motif, JsonWriter& json) {
    json.BeginObject();
    json.String("id", "Motif_" + std::to_string(motif.id));
    json.Integer("width", motif.width);
    json.String("consensus", motif.consensus);
    json.Integer("sites", motif.siteCount);
    json.Bool("inMotifsMeme", motif.hasSites);  // false: in no site file either
    json.BeginArray("frequencies");
    // One row per motif position, with four values each, printed with three decimals.
    for (const std::array<double, 4>& row : motif.frequencies) {
        json.BeginArray();
        for (const double f : row) json.Number(nullptr, f, kPrinted);
        json.EndArray();
    }
    json.EndArray();
    WriteVerdict(VerdictOf(r, motif), json);
    json.EndObject();
}

// The modules in index order (module_1 first), each with the sites that start
// in it by rising start in the sequence (equal starts in the order of
// sites.bed).
void WriteModules(const RunSummary& r, JsonWriter& json) {
    const std::vector<SequenceRegion> regions = SequenceRegions(r);
    // Filled by module index from the track order; a module absent from that order keeps a
    // default-constructed interval.
    std::vector<TrackInterval> at(r.modules.size());
    for (const TrackModule& row : ModulesInTrackOrder(r, regions)) at[row.index] = row.at;
    std::vector<std::vector<const TrackSite*>> sitesOf(r.modules.size());
    // sitesOf keeps pointers into this vector, so it must outlive every use of sitesOf below.
    const std::vector<TrackSite> sites = SitesInTrackOrder(r, regions);
    for (const TrackSite& row : sites) {
        const int m = row.site->module;
        // Sites whose module index is negative or past the last module, such as a site outside any
        // module, are not listed under any module.
        if (m >= 0 && m < static_cast<int>(sitesOf.size())) sitesOf[m].push_back(&row);
    }
    for (std::vector<const TrackSite*>& list : sitesOf) {
        // A stable sort is required: sites with equal positions keep their track order, which an
        // unstable sort could scramble.
        std::stable_sort(list.begin(), list.end(), [](const TrackSite* a, const TrackSite* b) {
            return a->site->pos < b->site->pos;
        });
    }
    json.BeginArray("modules");
    for (std::size_t m = 0; m < r.modules.size(); ++m) {
        const SummaryModule& module = r.modules[m];
        // A module whose sequence index has no region is skipped, but ids still come from m, so
        // the written ids can have gaps, and moduleCount still counts the skipped module.
        if (module.seq < 0 || module.seq >= static_cast<int>(regions.size())) continue;
        const SequenceRegion& region = regions[module.seq];
        json.BeginObject();
        json.String("id", ModuleId(static_cast<int>(m)));
        json.String("sequence", region.name);
        json.Integer("sequenceIndex", module.seq);
        // start and end are positions within the sequence; chromStart and chromEnd come from the
        // track interval computed above.
        json.Integer("start", module.start);
        json.Integer("end", module.end);
        json.String("chrom", region.chrom);
        json.Integer("chromStart", at[m].start);
        json.Integer("chromEnd", at[m].end);
        json.Bool("genomeCoordinates", region.genome);
        json.Number("peakProbability", module.peakProbability, kPrinted);
        json.Bool("openAtSequenceEnd", module.atSequenceEnd);
        json.BeginArray("sites");
        // Site starts are positions within the sequence; the strand comes from the site's forward
        // flag.
        for (const TrackSite* row : sitesOf[m]) {
            json.BeginObject();
            json.String("motif", MotifId(*row->motif));
            json.Integer("start", row->site->pos);
            json.String("strand", row->site->forward ? "+" : "-");
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace

// Top-level keys follow the call order below; moduleCount is the size of r.modules, written before
// the module list.
void WriteJsonSummary(const RunSummary& r, std::ostream& out) {
    JsonWriter json(out);
    json.BeginObject();
    json.Integer("formatVersion", kFormatVersion);
    json.String("tool", r.version);
    json.String("commandLine", r.commandLine);
    json.Integer("seed", r.seed);
    json.Integer("run", r.runIndex);
    json.Integer("runs", r.runCount);
    WriteSettings(r, json);
    WriteCandidates(r, json);
    WriteParameters(r, json);
    WriteInput(r, json);
    json.BeginArray("motifs");
    for (const SummaryMotif& motif : r.motifs) WriteMotif(r, motif, json);
    json.EndArray();
    json.Integer("moduleCount", static_cast<long long>(r.modules.size()));
    WriteModules(r, json);
    WriteSignificance(r, json);
    // logPMO is written as null unless the run modelled odds, so readers can tell that it is
    // absent from a value of zero.
    if (r.modelOdds) {
        json.Number("logPMO", r.logOdds);
    } else {
        json.Null("logPMO");
    }
    json.BeginArray("logPosterior");
    for (const double v : r.logPosterior) json.Number(nullptr, v);
    json.EndArray();
    json.Number("bestLogPosterior", r.bestLogPosterior);
    json.Number("wallSeconds", r.wallSeconds, "%.3f");
    json.BeginArray("files");
    // The run's file paths are listed as given by RunFilePaths, one string per path.
    for (const std::string& path : RunFilePaths(r)) json.String(nullptr, path);
    json.EndArray();
    json.EndObject();
}
