// One option of a run as the run used it (after presets), for the run's
// summary: the option as written on the command line ("-K", "--chains") and
// its value.
#pragma once

#include <string>

struct SummarySetting {
    enum class Kind { kFlag, kInteger, kNumber, kText, kNone };
    std::string option;
    Kind kind = Kind::kNone;  // kNone: not given and without a default value
    bool flag = false;
    long long integer = 0;
    double number = 0.0;
    std::string text;
    // False: left out of the run's summary (an option added after the
    // summaries' layout was fixed, while the run does not use it, so that
    // the summaries of runs without it keep every byte).
    bool listed = true;
};

// A setting of each kind; kNone (no value) for an option that is off and
// has no default.
SummarySetting FlagSetting(const char* option, bool value);
SummarySetting IntegerSetting(const char* option, long long value);
SummarySetting NumberSetting(const char* option, double value);
SummarySetting TextSetting(const char* option, const std::string& value);
SummarySetting NoSetting(const char* option);
// An integer setting that is off (no value) when zero.
SummarySetting IntegerOrNone(const char* option, long long value);
// A text setting that is off (no value) when used is false.
SummarySetting TextOrNone(const char* option, bool used, const std::string& value);
// The setting, listed in the run's summary only when used is true.
SummarySetting ListedWhen(bool used, SummarySetting setting);
