#include "export/JsonSummary.h"

#include "export/GenomeCoordinates.h"
#include "export/JsonWriter.h"

namespace {

constexpr const char* kPrinted = "%.3f";  // values the results file prints with three decimals

// The header line without its ">".
std::string HeaderText(const std::string& name) {
    return !name.empty() && name[0] == '>' ? name.substr(1) : name;
}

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

void WriteInput(const RunSummary& r, JsonWriter& json) {
    const std::vector<SequenceRegion> regions = SequenceRegions(r);
    json.BeginObject("input");
    json.String("file", r.seqFile);
    json.Integer("sequenceCount", static_cast<long long>(r.sequences.size()));
    json.Integer("totalLength", r.totalLength);
    json.BeginArray("background");
    for (const double p : r.background) json.Number(nullptr, p);
    json.EndArray();
    json.BeginArray("sequences");
    for (std::size_t s = 0; s < r.sequences.size(); ++s) {
        json.BeginObject();
        json.String("name", HeaderText(r.sequences[s].name));
        json.Integer("length", r.sequences[s].length);
        json.String("chrom", regions[s].chrom);
        json.Integer("start", regions[s].start);
        json.String("strand", regions[s].genome ? (regions[s].minus ? "-" : "+") : ".");
        json.Bool("genomeCoordinates", regions[s].genome);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void WriteMotif(const SummaryMotif& motif, JsonWriter& json) {
    json.BeginObject();
    json.String("id", "Motif_" + std::to_string(motif.id));
    json.Integer("width", motif.width);
    json.String("consensus", motif.consensus);
    json.Integer("sites", motif.siteCount);
    json.Bool("inMotifsMeme", motif.hasSites);
    json.BeginArray("frequencies");
    for (const std::array<double, 4>& row : motif.frequencies) {
        json.BeginArray();
        for (const double f : row) json.Number(nullptr, f, kPrinted);
        json.EndArray();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace

void WriteJsonSummary(const RunSummary& r, std::ostream& out) {
    JsonWriter json(out);
    json.BeginObject();
    json.String("tool", r.version);
    json.String("commandLine", r.commandLine);
    json.Integer("seed", r.seed);
    json.Integer("run", r.runIndex);
    json.Integer("runs", r.runCount);
    WriteParameters(r, json);
    WriteInput(r, json);
    json.BeginArray("motifs");
    for (const SummaryMotif& motif : r.motifs) WriteMotif(motif, json);
    json.EndArray();
    json.Integer("moduleCount", static_cast<long long>(r.modules.size()));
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
    json.EndObject();
}
