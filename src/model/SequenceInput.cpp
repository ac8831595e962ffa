// Reading the FASTA sequence file.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "core/Messages.h"
#include "io/ByteSource.h"
#include "io/KeptInputs.h"
#include "model/InputFiles.h"

namespace {

bool SequenceFileError(const CString& name, const char* detail, SetupError* error) {
    error->line = "Input sequence file error!";
    error->detail = "Tessalune: ";
    error->detail += name.GetLength() ? io::InputName(name.CStr()) : "(no -i file given)";
    error->detail += std::string(": ") + detail;
    return false;
}

}  // namespace

limits::RunShape SettingsShape(const ModelSettings& settings, const InputSource& source) {
    limits::RunShape shape;
    shape.motifCount = settings.motifCount;
    shape.threads = source.threads;
    shape.bothStrands = settings.bothStrands != 0;
    const BackgroundKind kind = settings.background.kind;
    shape.localBackground = kind == BackgroundKind::kLocal || kind == BackgroundKind::kSequence;
    shape.fast = settings.fast;
    return shape;
}

bool ReadInputSeq(const ModelSettings& settings, const InputSource& source, RunInputs* inputs,
                  SetupError* error) {
    const CString& seqFile = source.seqFile;
    if (!seqFile.GetLength()) return SequenceFileError(seqFile, "no file", error);
    const limits::RunShape shape = SettingsShape(settings, source);
    const limits::MemoryLimit available = limits::AvailableMemory(source.maxMemory);
    io::FastaReadSettings how;
    how.keepCase = true;
    std::string memoryFault;  // the run cannot fit whatever its input
    how.fits = [&](const io::FastaProgress& read, std::string* why) {
        limits::RunShape soFar = shape;
        soFar.totalLength = read.letters;
        soFar.seqCount = read.sequences;
        soFar.maxLength = read.longest;
        soFar.nameBytes = read.nameBytes;
        bool inputCause = true;
        if (limits::CheckInputSoFar(soFar, available, why, &inputCause)) return true;
        if (!inputCause) memoryFault = *why;
        return false;
    };
    std::string fault;
    bool fresh = false;
    const io::FastaRecords* read = io::KeptFasta(seqFile.CStr(), how, &fault, &fresh);
    if (!read && !memoryFault.empty()) {
        *error = SetupError{memoryFault, ""};  // the memory check's own message
        return false;
    }
    if (!read) return SequenceFileError(seqFile, fault.c_str(), error);
    const std::string name = io::InputName(seqFile.CStr());
    if (fresh && read->strayLetters > 0) {
        msg::Warning("%s: %lld letters before the first header line are ignored", name.c_str(),
                     read->strayLetters);
    }
    std::string first;
    const long long repeated = fresh ? io::DuplicateNames(*read, &first) : 0;
    if (repeated > 0) {
        msg::Warning("%s: %lld duplicate sequence name(s), the first \"%s\"", name.c_str(),
                     repeated, first.c_str() + 1);
    }

    RunInputs& in = *inputs;
    in.seqCount = static_cast<int>(read->names.size());
    in.seqs.assign(in.seqCount, CString());
    in.seqNames.assign(in.seqCount, CString());
    in.seqLengths.assign(in.seqCount, 0);
    std::string upper;
    for (int k = 0; k < in.seqCount; ++k) {
        in.seqNames[k] = CString(read->names[k].data(), static_cast<int>(read->names[k].size()));
        const std::string& letters = read->seqs[k];
        in.seqLengths[k] = static_cast<int>(letters.size());
        if (settings.softMask) {
            in.seqs[k] = CString(letters.data(), static_cast<int>(letters.size()));
            continue;
        }
        upper.assign(letters);
        for (char& c : upper) c &= ~0x20;  // letters only: clearing bit 0x20 upper-cases
        in.seqs[k] = CString(upper.data(), static_cast<int>(upper.size()));
    }
    in.totalLength = static_cast<int>(read->totalLength);
    in.meanLength = in.seqCount > 0 ? static_cast<int>(read->totalLength / in.seqCount) : 0;
    return true;
}

// CheckRunFits: the run's checks once its input is read (see
// limits::CheckRunFits); false with one line for a run that cannot fit.
bool CheckRunFits(const ModelSettings& settings, const InputSource& source, const RunInputs& inputs,
                  SetupError* error) {
    limits::RunShape whole = SettingsShape(settings, source);
    whole.totalLength = inputs.totalLength;
    whole.seqCount = inputs.seqCount;
    for (int s = 0; s < inputs.seqCount; ++s) {
        whole.maxLength = std::max<long long>(whole.maxLength, inputs.seqLengths[s]);
        whole.nameBytes += inputs.seqNames[s].GetLength();
    }
    std::string tooLarge;
    if (limits::CheckRunFits(whole, source.maxMemory, &tooLarge)) return true;
    *error = SetupError{tooLarge, ""};
    return false;
}

void BuildSequenceCodes(const ModelSettings& settings, RunInputs* inputs) {
    inputs->seqCodes.assign(inputs->seqCount, SequenceCodes());
    for (int s = 0; s < inputs->seqCount; ++s) {
        CString& seq = inputs->seqs[s];
        const int n = seq.GetLength();
        SequenceCodes& sc = inputs->seqCodes[s];
        sc.code.resize(n);
        sc.rcCode.resize(n);
        sc.lastN.resize(n);
        int lastN = -1;
        for (int j = 0; j < n; ++j) {
            char c = seq[j];
            if (settings.softMask && c >= 'a' && c <= 'z') {
                lastN = j;
                c = static_cast<char>(c - 'a' + 'A');
                seq.SetAt(j, c);
            }
            sc.code[j] = base::kCode[static_cast<unsigned char>(c)];
            sc.rcCode[j] = base::kCode[static_cast<unsigned char>(
                base::kComplement[static_cast<unsigned char>(c)])];
            if (c == 'N' || c == 'n') lastN = j;
            sc.lastN[j] = lastN;
        }
    }
}

// MaskSiteWindows: folds the masked letters into the last-N index, which
// every motif window consults.
void MaskSiteWindows(const std::vector<std::vector<std::uint8_t>>& masks, RunInputs* inputs) {
    for (int s = 0; s < inputs->seqCount && s < static_cast<int>(masks.size()); ++s) {
        std::vector<int>& lastN = inputs->seqCodes[s].lastN;
        const int n = std::min(static_cast<int>(lastN.size()), static_cast<int>(masks[s].size()));
        int last = -1;
        for (int j = 0; j < n; ++j) {
            if (masks[s][j]) last = j;
            lastN[j] = std::max(lastN[j], last);
        }
    }
}

// ReadInputFiles: the reads of a run's set-up, in its order, without the run.
bool ReadInputFiles(const ModelSettings& settings, const InputSource& source, SetupError* error) {
    RunInputs inputs;
    if (!ReadInputSeq(settings, source, &inputs, error)) return false;
    if (settings.start.kind == StartKind::kMatrixFile && !LoadInputPWM(settings, &inputs, error))
        return false;
    if (settings.background.kind == BackgroundKind::kFile &&
        !LoadBackgroundFile(settings, &inputs, error))
        return false;
    return true;
}
