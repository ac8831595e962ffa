// Reading the FASTA sequence file.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Messages.h"
#include "io/FastaFile.h"
#include "model/GibbsDP.h"

namespace {

[[noreturn]] void SequenceFileError(const CString& name, const char* detail) {
    msg::ErrorLine("Input sequence file error!");
    std::fprintf(stderr, "Tessalune: %s: %s\n",
                 name.GetLength() ? name.CStr() : "(no -i file given)", detail);
    std::exit(1);
}

}  // namespace

// ReadInputSeq: reads the file named by seqFile (plain or gzip-compressed)
// and fills seqs, seqNames, seqCount and totalLength (see io::ReadFastaFile
// for the rules; with --soft-mask the letters keep their case until
// BuildSequenceCodes has taken the mask from them). Letters before the first header belong to no
// sequence: they are dropped with a warning. A file that cannot be read, is corrupt, holds a
// control byte or no header ends the process with "Input sequence file error!" and a line naming
// the file and the fault.
void CGibbsDP::ReadInputSeq() {
    if (!seqFile.GetLength()) SequenceFileError(seqFile, "no file");
    io::FastaRecords read;
    std::string error;
    if (!io::ReadFastaFile(seqFile.CStr(), &read, &error, options.softMask))
        SequenceFileError(seqFile, error.c_str());
    if (read.strayLetters > 0) {
        msg::Warning("%s: %lld letters before the first header line are ignored", seqFile.CStr(),
                     read.strayLetters);
    }

    seqCount = static_cast<int>(read.names.size());
    seqs = new CString[seqCount];
    seqNames = new CString[seqCount];
    for (int k = 0; k < seqCount; ++k) {
        seqNames[k] = CString(read.names[k].data(), static_cast<int>(read.names[k].size()));
        seqs[k] = CString(read.seqs[k].data(), static_cast<int>(read.seqs[k].size()));
    }
    totalLength = static_cast<int>(read.totalLength);
}
