/*
 * Builds the ordered option list that a run's summary records. Small builders each fill one
 * SummarySetting of a single kind. The IntegerOrNone and TextOrNone variants fall back to an entry
 * that carries only the option name when the option is off.
 */
#include "app/RunSettings.h"

#include <string>

namespace {

using Kind = SummarySetting::Kind;

SummarySetting Flag(const char* option, bool value) {
    SummarySetting s;
    s.option = option;
    s.kind = Kind::kFlag;
    s.flag = value;
    return s;
}

SummarySetting Integer(const char* option, long long value) {
    SummarySetting s;
    s.option = option;
    s.kind = Kind::kInteger;
    s.integer = value;
    return s;
}

SummarySetting Number(const char* option, double value) {
    SummarySetting s;
    s.option = option;
    s.kind = Kind::kNumber;
    s.number = value;
    return s;
}

SummarySetting Text(const char* option, const std::string& value) {
    SummarySetting s;
    s.option = option;
    s.kind = Kind::kText;
    s.text = value;
    return s;
}

// Sets only the option name, so the kind and value stay at SummarySetting's defaults; this is the
// entry that means "off, no value".
SummarySetting None(const char* option) {
    SummarySetting s;
    s.option = option;
    return s;
}

// An integer setting that is off (no value) when zero.
SummarySetting IntegerOrNone(const char* option, long long value) {
    return value != 0 ? Integer(option, value) : None(option);
}

// A text setting that is off (no value) when used is false.
SummarySetting TextOrNone(const char* option, bool used, const std::string& value) {
    return used ? Text(option, value) : None(option);
}

}  // namespace

// Most flags come from int fields tested against zero. -d is inverted: it is set when
// fixModuleLength is 0. -S has a value only when useSeed is set, so a time-based seed is recorded
// as no value. --site-cost and --evalue-threshold are always given as numbers, even at 0.
// --local-bg and --max-memory have no value at 0. -M and -b record their file names only when
// readPWM or useBgFile is set. --outdir and --control have no value when their strings are empty.
std::vector<SummarySetting> RunSettings(const INPUTPARAMETER& param) {
    const RunOptions& o = param.options;
    return {
        Text("-i", param.seqFile.CStr()),
        Text("-o", param.outFile.CStr()),
        Integer("-n", param.maxIter),
        Number("-c", param.threshold),
        Integer("-r", param.bothStrands),
        Integer("-K", param.motifCount),
        Integer("-L", param.moduleLength),
        Integer("-w", param.minWidth),
        Integer("-W", param.maxWidth),
        Flag("-P", param.sampleParams != 0),
        Flag("-B", param.outputBF != 0),
        Flag("-s", param.independent != 0),
        param.useSeed ? Integer("-S", param.seed) : None("-S"),
        Flag("-d", param.fixModuleLength == 0),
        Integer("-N", param.runCount),
        TextOrNone("-M", param.readPWM != 0, param.pwmFile.CStr()),
        TextOrNone("-b", param.useBgFile != 0, param.bgFile.CStr()),
        TextOrNone("--outdir", !o.outdir.empty(), o.outdir),
        Flag("--local-coords", o.localCoords),
        Integer("--chains", o.chains),
        IntegerOrNone("--local-bg", o.localBgWindow),
        Flag("--seq-bg", o.sequenceBackground),
        Number("--site-cost", o.siteCost),
        Flag("--word-start", o.wordStart),
        Flag("--mask-repeats", o.maskRepeats),
        Flag("--accurate", o.accurate),
        Flag("--soft-mask", o.softMask),
        TextOrNone("--control", !o.controlFile.empty(), o.controlFile),
        Number("--evalue-threshold", o.evalueThreshold),
        IntegerOrNone("--max-memory", o.maxMemory),
    };
}
