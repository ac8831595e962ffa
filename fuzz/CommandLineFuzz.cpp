// Fuzz target: the command line, words to parameters and checks. The bytes
// are split into words at NUL; the program path comes first.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "app/CommandLine.h"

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
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    INPUTPARAMETER param;
    SetDefaultParam(&param);
    CString error;
    if (!ParseInputParam(&param, static_cast<int>(words.size()), argv.data(), &error)) {
        fuzzinput::Require(error.GetLength() > 0, "a parse failure has a message");
        return 0;
    }
    if (CheckInputParam(param) == nullptr) {
        fuzzinput::Require(param.minWidth >= 5 && param.maxWidth <= 40 && param.motifCount > 0 &&
                               param.moduleLength >= param.minWidth,
                           "passed checks hold");
    }
    return 0;
}
