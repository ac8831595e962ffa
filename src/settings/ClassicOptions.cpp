/*
 * Keeps one table of the classic single-letter options and builds everything else from it: lookups
 * of a letter, whether a letter takes a value word, and the usage text. Each entry holds a letter,
 * the name of its value (null for a switch), either verbatim classic usage lines or a one-line
 * help, and a roff paragraph for the manual page. The usage text walks the table twice, so the
 * entries with classic lines always come before those with only help, whatever their place in the
 * table.
 */
#include "settings/ClassicOptions.h"

// A function-local static, built on the first call and returned by reference, so every caller sees
// the same entries in the same order; C++11 makes that first build thread-safe.
const std::vector<ClassicOption>& ClassicOptionTable() {
    // The manPage strings are roff: a hyphen is written as backslash-hyphen, and a macro line such
    // as .B or .IR must start its own line, which is why each macro is preceded by a newline. The
    // 'i' entry has neither usageLines nor help, so the usage text never lists it; the readme's
    // usage line names -i instead. Every other entry has exactly one of the two.
    static const std::vector<ClassicOption> table = {
        {'i', "seqfile", nullptr, nullptr,
         "The sequences, in FASTA format (required).\n"
         "Every letter of a sequence line up to the first character that is not a\n"
         "letter is kept, upper\\-cased; N marks an unknown letter.\n"
         "The file may be gzip\\-compressed, and may be a FIFO or a pipe\n"
         ".RB ( \"\\-i <(zcat a.fa.gz)\" );\n"
         ".B \\-\n"
         "reads standard input.\n"
         "Every input file is read once and serves every run.\n"},
        {'o', "file", "\t-o\tOutput file (default output.txt)\n", nullptr,
         "The results file (default\n"
         ".IR Output.txt );\n"
         "the module probabilities go to the same name followed by\n"
         ".IR _modpr.txt .\n"},
        {'n', "iterations", "\t-n\tMaximum number of iterations (default 2000)\n", nullptr,
         "Number of iterations (default 2000).\n"},
        {'c', "threshold",
         "\t-c\tThreshold for motif prediction (between 0 and 1; default 0.5)\n"
         "\t\tYou may increase this parameter if Tessalune predicts many sites\n",
         nullptr,
         "Threshold for motif prediction, between 0 and 1 (default 0.5): a site must\n"
         "be found in this share of the recorded iterations.\n"
         "Increase it if the tool predicts many sites.\n"},
        {'r', "0|1",
         "\t-r\t1: search for both strands; 0: only search for forward strand (default 1)\n",
         nullptr, "1: search both strands; 0: the forward strand only (default 1).\n"},
        {'K', "count", "\t-K\tNumber of transcription factors (default 3)\n", nullptr,
         "Number of transcription factors (motifs) (default 3); at least 1.\n"},
        {'L', "length", "\t-L\tModule length (default 200)\n", nullptr,
         "Module length (default 200); not below the smallest motif width.\n"},
        {'w', "width", "\t-w\tMinimum width for motifs (default 10); should be >= 5 \n", nullptr,
         "Smallest motif width (default 10); at least 5.\n"},
        {'W', "width", "\t-W\tMaximum width for motifs (default 14); should be <= 40 \n", nullptr,
         "Largest motif width (default 14); at most 40.\n"},
        {'P', nullptr, "\t-P\tSample parameters each iteration. See readme file for details\n",
         nullptr,
         "Draw the parameters from their posterior every iteration instead of taking\n"
         "the posterior mean.\n"},
        {'B', nullptr, "\t-B\tOutput log-posterior model odds over null model (pure background)\n",
         nullptr,
         "Estimate the log posterior model odds of the module model against pure\n"
         "background and write them as\n"
         ".B Log\\-PMO(K=\\fIK\\fB)=\n"
         "in the results file (about 100 iterations' more work).\n"
         "Comparing the odds of runs with different\n"
         ".I K\n"
         "helps to choose\n"
         ".IR K .\n"},
        {'s', nullptr,
         "\t-s\tDegerate to search for K independent motifs without considering module "
         "structure\n",
         nullptr,
         "Look for\n"
         ".I K\n"
         "independent motifs, without module structure.\n"},
        {'S', "seed", nullptr, "Random seed (default: the current time)",
         "Random seed (default: the current time); run\n"
         ".I r\n"
         "of\n"
         ".B \\-N\n"
         "uses\n"
         ".IR seed \" + \" r .\n"},
        {'d', nullptr, nullptr, "Sample the module length after the burn-in",
         "Sample the module length after the burn\\-in.\n"},
        {'N', "runs", nullptr,
         "Number of runs, one after another, appended to the same files (default 1)",
         "Number of runs, one after another, appended to the same files (default 1).\n"},
        {'M', "file", nullptr,
         "Initial motif matrices for the first iteration: a '>' line with the width, then one "
         "row of A C G T per column",
         "Initial motif matrices for the first iteration: a\n"
         ".B >\n"
         "line with the motif width, then one row per column holding four numbers for\n"
         "A, C, G and T.\n"
         "Blocks fill motifs 1, 2, ... in order.\n"},
        {'b', "file", nullptr,
         "Per-position background probabilities: tab-separated lines of sequence number, an "
         "unused field, the probabilities of A, T, C, G and the position",
         "Per\\-position background probabilities: tab\\-separated lines of seven\n"
         "fields (sequence number from 1, an unused field, the probabilities of A, T,\n"
         "C and G, the position from 1).\n"},
        {'h', nullptr, nullptr, "Alone: this usage text", "Alone: the usage text.\n"},
    };
    // The same vector is returned on every call, so pointers into it taken by FindClassicOption
    // stay valid for the whole program.
    return table;
}

// A linear scan over the table in which the first match wins. Letters are case-sensitive, so 's'
// and 'S', 'n' and 'N', 'w' and 'W', and 'b' and 'B' are separate options.
const ClassicOption* FindClassicOption(char c) {
    for (const ClassicOption& option : ClassicOptionTable()) {
        if (option.letter == c) return &option;
    }
    return nullptr;
}

// An unknown letter (null option) and a switch (null valueName) both give false. For example, 'o'
// gives true, 'P' gives false and 'x' gives false.
bool ClassicTakesValue(char c) {
    const ClassicOption* option = FindClassicOption(c);
    return option && option->valueName;
}

// The first pass copies the verbatim classic lines, which already carry their own tabs and
// newlines.
std::string ClassicOptionUsage() {
    std::string text;
    for (const ClassicOption& option : ClassicOptionTable()) {
        if (option.usageLines) text += option.usageLines;
    }
    // The second pass formats each help entry as tab, -letter, tab, text and newline; 'S' becomes
    // "\t-S\tRandom seed (default: the current time)\n".
    for (const ClassicOption& option : ClassicOptionTable()) {
        if (option.help) text += std::string("\t-") + option.letter + "\t" + option.help + "\n";
    }
    // The note on the results file always closes the text, after the options listed with help.
    text +=
        "\t\tThe default results file is Output.txt (module probabilities: Output.txt_modpr.txt)\n";
    return text;
}
