// The manual page: a roff template whose option lists are made from the
// option tables, so the page, the usage text and the parser cannot drift apart.
#pragma once

#include <string>

// The roff paragraphs of every long option, in table order.
std::string ManPageLongOptions();

// The roff paragraphs of every classic option, in table order.
std::string ManPageClassicOptions();

// The template with "@CLASSIC_OPTIONS@" and "@LONG_OPTIONS@" replaced by the
// option paragraphs and "@VERSION@" by the version.
std::string FillManPage(const std::string& pageTemplate, const std::string& version);
