// Fuzz target: the command line, words to settings, checks and presets. The bytes
// are split into words at NUL; the program path comes first.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "settings/CommandLine.h"

// Builds argv from the bytes: each NUL ends a word, so "a\0\0b" gives "a", "" and "b". A trailing
// piece with no NUL still counts, and the fixed program path is argv[0].
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words = {"Tessalune"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<char*> argv;
    // argv points into the strings held by words, so words must stay unchanged until parsing ends.
    // The trailing nullptr is not counted in the argc passed.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Settings settings;
    SetDefaultSettings(&settings);
    CString error;
    if (!ParseCommandLine(&settings, static_cast<int>(words.size()), argv.data(), &error)) {
        fuzzinput::Require(error.GetLength() > 0, "a parse failure has a message");
        return 0;
    }
    SettingsFault fault;
    // Only settings that pass CheckSettings reach ApplyPresets. The rule restates bounds that
    // passing settings must keep: widths within 5 to 40, at least one motif, and a module no
    // shorter than the smallest motif width.
    if (CheckSettings(settings, nullptr, &fault)) {
        const ModelSettings& m = settings.model;
        fuzzinput::Require(
            m.minWidth >= 5 && m.maxWidth <= 40 && m.motifCount > 0 && m.moduleLength >= m.minWidth,
            "passed checks hold");
        ApplyPresets(&settings);
    } else {
        fuzzinput::Require(!fault.message.empty(), "a failed check has a message");
    }
    return 0;
}
