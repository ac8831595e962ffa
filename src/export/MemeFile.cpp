/*
 * Writes MEME version 4 text. The fixed header comes first: the alphabet, the strand line from
 * bothStrands, and the background frequencies at three decimals. Then each motif with hasSites
 * gets one block: its MOTIF line, the matrix header with width, site count and E-value, and one
 * tab-separated A, C, G, T row per position.
 */
#include "export/MemeFile.h"

#include <cstdio>

void WriteMemeFile(const RunSummary& summary, std::ostream& out) {
    char line[256];
    out << "MEME version 4\n\nALPHABET= ACGT\n\n";
    out << (summary.bothStrands ? "strands: + -\n\n" : "strands: +\n\n");
    const std::array<double, 4>& bg = summary.background;
    std::snprintf(line, sizeof line, "A %.3f C %.3f G %.3f T %.3f\n\n", bg[0], bg[1], bg[2], bg[3]);
    out << "Background letter frequencies\n" << line;
    for (const SummaryMotif& motif : summary.motifs) {
        if (!motif.hasSites) continue;
        out << "MOTIF Motif_" << motif.id << ' ' << motif.consensus << '\n';
        // The E-value against the controls; 1 (no claim) for a motif not judged.
        const significance::MotifVerdict* verdict = VerdictOf(summary, motif);
        out << "letter-probability matrix: alength= 4 w= " << motif.frequencies.size()
            << " nsites= " << motif.siteCount
            << " E= " << (verdict ? significance::ValueNumberText(verdict->log10E) : "1") << '\n';
        for (const std::array<double, 4>& row : motif.frequencies) {
            std::snprintf(line, sizeof line, "%.3f\t%.3f\t%.3f\t%.3f\n", row[0], row[1], row[2],
                          row[3]);
            out << line;
        }
        out << '\n';
    }
}
