// Every place a run writes, checked before its first iteration, so that a
// destination that cannot be written stops the process at once (one line,
// exit status 1) instead of after hours of sampling: the results file and its
// module probabilities (opened for appending, or created and removed again,
// so no existing byte changes), the checkpoint's folder (with a test file),
// and the standard files. An output that is one of the input files (the same
// file, by device and inode) is refused.
#pragma once

#include <string>
#include <vector>

// The results file of a run: -o as it is without --outdir; with it, a
// relative -o lies inside the folder and an absolute one is used as it is.
std::string ResultsFilePath(const std::string& outdir, const std::string& outFile);

// The results file as seen from the --outdir folder (a link from the
// report): a relative -o as it is, an absolute one as a path relative to the
// folder (as it is when none can be made).
std::string ResultsFileFromFolder(const std::string& outdir, const std::string& outFile);

// An input file and the option that names it ('i', 'b' or 'M').
struct InputFile {
    std::string path;
    char option = 'i';
};

// What a run writes: the results file (as ResultsFilePath gives it), the
// checkpoint ("" = none), the --outdir ("" = none; it already exists) and
// the number of runs (-N), whose standard files go into run_r folders.
struct RunOutputs {
    std::string resultsFile;
    std::string checkpoint;
    std::string outdir;
    int runCount = 1;
};

// Checks every destination of the run; false with one line in *error. The
// folders of a results file inside the --outdir are made when missing.
bool CheckDestinations(const RunOutputs& outputs, const std::vector<InputFile>& inputs,
                       std::string* error);
