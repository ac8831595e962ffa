// The manual page: a roff template whose long-option list is made from the
// long-option table, so the page and the parser cannot drift apart.
#pragma once

#include <string>

// The roff paragraphs of every long option, in table order.
std::string ManPageLongOptions();

// The template with "@LONG_OPTIONS@" replaced by the long-option paragraphs
// and "@VERSION@" by the version.
std::string FillManPage(const std::string& pageTemplate, const std::string& version);
