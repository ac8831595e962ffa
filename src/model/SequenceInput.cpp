// Reading the FASTA sequence file.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "io/ByteSource.h"
#include "io/KeptInputs.h"
#include "model/GibbsDP.h"
#include "model/InputFiles.h"

namespace {

[[noreturn]] void SequenceFileError(const CString& name, const char* detail) {
    msg::ErrorLine("Input sequence file error!");
    std::fprintf(stderr, "Tessalune: %s: %s\n",
                 name.GetLength() ? io::InputName(name.CStr()).c_str() : "(no -i file given)",
                 detail);
    std::exit(1);
}

}  // namespace

limits::RunShape SettingsShape(const CGibbsDP& g) {
    limits::RunShape shape;
    shape.motifCount = g.settings.motifCount;
    shape.threads = g.threads;
    shape.bothStrands = g.settings.bothStrands != 0;
    const BackgroundKind kind = g.settings.background.kind;
    shape.localBackground = kind == BackgroundKind::kLocal || kind == BackgroundKind::kSequence;
    return shape;
}

// ReadInputSeq: takes the sequences of the file named by seqFile (any input:
// a file, a FIFO, a pipe or "-" for standard input, plain or gzip-compressed;
// see io::ReadFastaFile for the rules), read once per process, and fills
// seqs, seqNames, seqCount and totalLength. Letters are upper-cased, or with
// --soft-mask keep their case until BuildSequenceCodes has taken the mask
// from them. While the file is read, the letters read so far are checked
// against what a run can index and the memory it may use, so an input far
// too large stops the read. When the file is read, letters before the first
// header (dropped) and repeated header lines are each reported by one
// warning. A file that cannot be read, is corrupt, holds a control byte or
// no header, or exceeds a limit ends the process with "Input sequence file
// error!" and a line naming the file and the fault.
void CGibbsDP::ReadInputSeq() {
    if (!seqFile.GetLength()) SequenceFileError(seqFile, "no file");
    const limits::RunShape shape = SettingsShape(*this);
    const limits::MemoryLimit available = limits::AvailableMemory(maxMemory);
    io::FastaReadSettings how;
    how.keepCase = true;
    how.fits = [&](const io::FastaProgress& read, std::string* why) {
        limits::RunShape soFar = shape;
        soFar.totalLength = read.letters;
        soFar.seqCount = read.sequences;
        soFar.maxLength = read.longest;
        soFar.nameBytes = read.nameBytes;
        bool inputCause = true;
        if (limits::CheckInputSoFar(soFar, available, why, &inputCause)) return true;
        if (!inputCause) {
            // the run cannot fit whatever its input: the memory check's own message
            msg::ErrorLine("%s", why->c_str());
            std::exit(1);
        }
        return false;
    };
    std::string error;
    bool fresh = false;
    const io::FastaRecords* read = io::KeptFasta(seqFile.CStr(), how, &error, &fresh);
    if (!read) SequenceFileError(seqFile, error.c_str());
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

    seqCount = static_cast<int>(read->names.size());
    seqs = new CString[seqCount];
    seqNames = new CString[seqCount];
    std::string upper;
    for (int k = 0; k < seqCount; ++k) {
        seqNames[k] = CString(read->names[k].data(), static_cast<int>(read->names[k].size()));
        const std::string& letters = read->seqs[k];
        if (settings.softMask) {
            seqs[k] = CString(letters.data(), static_cast<int>(letters.size()));
            continue;
        }
        upper.assign(letters);
        for (char& c : upper) c &= ~0x20;  // letters only: clearing bit 0x20 upper-cases
        seqs[k] = CString(upper.data(), static_cast<int>(upper.size()));
    }
    totalLength = static_cast<int>(read->totalLength);
}

// ReadInputFiles: the reads of a run's set-up, in its order, without the run.
void ReadInputFiles(CGibbsDP& g) {
    g.ReadInputSeq();
    if (g.ReadsMatrixFile()) g.LoadInputPWM();
    if (g.UsesBackgroundFile()) {
        std::vector<int> lengths(g.seqCount);
        for (int s = 0; s < g.seqCount; ++s) lengths[s] = g.seqs[s].GetLength();
        BackgroundFileRows(g, lengths.data());
    }
}
