// The classic single-letter options: one table from which the usage text
// and the manual page's paragraphs are made, and which the parse consults
// for the options that take a value word.
#pragma once

#include <string>
#include <vector>

struct ClassicOption {
    char letter;
    const char* valueName;  // its value in the manual page; nullptr: a switch
    // The option's lines of the classic usage text, verbatim (nullptr: the
    // option is listed after them, with `help`).
    const char* usageLines;
    const char* help;     // one line of usage text for the options listed after the classic lines
    const char* manPage;  // its paragraph of the manual page (roff)
};

// The table, in the order of the manual page.
const std::vector<ClassicOption>& ClassicOptionTable();

// The option of letter c, or nullptr for a letter that is no option.
const ClassicOption* FindClassicOption(char c);

// Whether option c reads the next word as its value.
bool ClassicTakesValue(char c);

// The usage lines of the classic options, each ending in a newline: the
// classic lines verbatim, then the other options (-S, -d, -N, ...) and a
// note on the default results file.
std::string ClassicOptionUsage();
