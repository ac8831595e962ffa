/*
 * Builds the list of settings that a run's summary reports. Small factory functions each fill one
 * SummarySetting of a given kind, and helpers turn a zero or unused value into a setting without a
 * value, or mark a setting as left out of the summary. SummarySettings gathers the single-letter
 * options in a fixed order, then appends the row of each entry of LongOptionTable that has a shown
 * callback, dropping the rows marked unlisted.
 */
#include "settings/SummarySettings.h"

#include <string>
#include <utility>

#include "settings/LongOptions.h"

namespace {

using Kind = SummarySetting::Kind;

// Only option and kind are set, so listed stays true and the value fields the kind does not use
// keep their zero or empty defaults.
SummarySetting Valued(const char* option, Kind kind) {
    SummarySetting s;
    s.option = option;
    s.kind = kind;
    return s;
}

}  // namespace

SummarySetting FlagSetting(const char* option, bool value) {
    SummarySetting s = Valued(option, Kind::kFlag);
    s.flag = value;
    return s;
}

SummarySetting IntegerSetting(const char* option, long long value) {
    SummarySetting s = Valued(option, Kind::kInteger);
    s.integer = value;
    return s;
}

SummarySetting NumberSetting(const char* option, double value) {
    SummarySetting s = Valued(option, Kind::kNumber);
    s.number = value;
    return s;
}

SummarySetting TextSetting(const char* option, const std::string& value) {
    SummarySetting s = Valued(option, Kind::kText);
    s.text = value;
    return s;
}

SummarySetting NoSetting(const char* option) {
    return Valued(option, Kind::kNone);
}

SummarySetting IntegerOrNone(const char* option, long long value) {
    // Zero means off: 0 gives kNone, while 5 or -5 give kInteger with that value.
    return value != 0 ? IntegerSetting(option, value) : NoSetting(option);
}

SummarySetting TextOrNone(const char* option, bool used, const std::string& value) {
    return used ? TextSetting(option, value) : NoSetting(option);
}

// The setting is taken by value and the changed copy is returned, so a factory call can be wrapped
// directly.
SummarySetting ListedWhen(bool used, SummarySetting setting) {
    setting.listed = used;
    return setting;
}

std::vector<SummarySetting> SummarySettings(const Settings& settings) {
    const ModelSettings& m = settings.model;
    const ExecutionSettings& e = settings.execution;
    // The order here is the order in the summary. -S has a value only when a seed was given, and
    // -d is inverted: its flag is true when fixModuleLength is 0.
    std::vector<SummarySetting> list = {
        TextSetting("-i", settings.input.seqFile.CStr()),
        TextSetting("-o", settings.output.outFile.CStr()),
        IntegerSetting("-n", m.maxIter),
        NumberSetting("-c", m.threshold),
        IntegerSetting("-r", m.bothStrands),
        IntegerSetting("-K", m.motifCount),
        IntegerSetting("-L", m.moduleLength),
        IntegerSetting("-w", m.minWidth),
        IntegerSetting("-W", m.maxWidth),
        FlagSetting("-P", m.sampleParams != 0),
        FlagSetting("-B", m.outputBF != 0),
        FlagSetting("-s", m.independent != 0),
        e.useSeed ? IntegerSetting("-S", e.seed) : NoSetting("-S"),
        FlagSetting("-d", m.fixModuleLength == 0),
        IntegerSetting("-N", e.runCount),
        TextOrNone("-M", m.start.kind == StartKind::kMatrixFile, m.start.file),
        TextOrNone("-b", m.background.kind == BackgroundKind::kFile, m.background.file),
    };
    // Rows without a shown callback are skipped, and a row whose listed is false is dropped here,
    // so it never reaches the summary.
    for (const LongOption& option : LongOptionTable()) {
        if (!option.shown) continue;
        SummarySetting shown = option.shown(settings);
        if (shown.listed) list.push_back(std::move(shown));
    }
    return list;
}
