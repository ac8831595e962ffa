/*
 * Builds the manual page by turning the long and classic option tables into roff paragraphs and
 * substituting them, with the version, into a template.
 */
#include "doc/ManPage.h"

#include <utility>

#include "settings/ClassicOptions.h"
#include "settings/LongOptions.h"

namespace {

// Text safe inside a roff line: backslashes and dashes escaped, and a
// leading dot or apostrophe (a roff request) neutralised.
std::string RoffText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            // In roff, \e prints a backslash and \- a minus sign, so names print as typed.
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // \& is zero-width, so a line that starts with it is read as text, not a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    for (std::size_t at = text->find(from); at != std::string::npos;
         at = text->find(from, at + to.size())) {
        text->replace(at, from.size(), to);
    }
}

}  // namespace

std::string ManPageLongOptions() {
    std::string roff;
    for (const LongOption& option : LongOptionTable()) {
        if (!option.help) continue;  // a hidden testing aid
        roff += ".TP\n\\fB\\-\\-" + RoffText(option.name) + "\\fR";
        if (option.valueName) roff += " \\fI" + RoffText(option.valueName) + "\\fR";
        const std::string help = RoffText(option.help);
        // Help text that lacks a final period gets one: "Quiet" ends as "Quiet.".
        roff += "\n" + help + (!help.empty() && help.back() == '.' ? "\n" : ".\n");
    }
    return roff;
}

std::string ManPageClassicOptions() {
    std::string roff;
    for (const ClassicOption& option : ClassicOptionTable()) {
        roff += std::string(option.valueName ? ".TP\n.BI \\-" : ".TP\n.B \\-") + option.letter;
        // The quoted second argument of .BI prints in italics after a space; manPage is appended
        // below without escaping.
        if (option.valueName) roff += std::string(" \" ") + option.valueName + "\"";
        roff += "\n";
        roff += option.manPage;
    }
    return roff;
}

std::string FillManPage(const std::string& pageTemplate, const std::string& version) {
    std::string page = pageTemplate;
    for (const auto& [mark, roff] :
         {std::pair<const char*, std::string>{"@CLASSIC_OPTIONS@", ManPageClassicOptions()},
          {"@LONG_OPTIONS@", ManPageLongOptions()}}) {
        std::string options = roff;
        // The last paragraph's newline is dropped, which leaves the line end after the mark to the
        // template.
        if (!options.empty() && options.back() == '\n') options.pop_back();
        ReplaceAll(&page, mark, options);
    }
    ReplaceAll(&page, "@VERSION@", RoffText(version));
    return page;
}
