// The --outdir folder of a process. A lock (flock on the file .tessalune.lock
// in it) keeps a second run out while this one may write there, so two runs
// never mix their files. A new run into a folder that holds the files of an
// earlier run replaces them as a whole: just before its own results are
// written it removes the earlier ones (the results file and its module
// probabilities when they lie in the folder, the standard files, the run_r
// folders of -N) and says so on standard error. Until then the earlier run's
// files stay as they were.
#pragma once

#include <string>
#include <vector>

#include "app/RunControl.h"

class OutputFolder {
  public:
    OutputFolder() = default;
    // Releases the lock (the tool returns to main on every error, so the
    // folder always goes before the process ends).
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Makes dir when missing and takes its lock; creating the lock file also
    // shows that the folder can be written. False with one line in *error
    // when the folder cannot be made or written, or another run holds it.
    bool Open(const std::string& dir, std::string* error);
    // The name of the results file inside the folder ("" when -o lies outside).
    void SetResultsName(const std::string& name) { resultsName_ = name; }

    // Whether the folder holds any file of a run (left by an earlier one).
    bool HoldsEarlierRun() const;
    // Whether an earlier run's files are still to be replaced.
    bool ReplacePending() const { return pending_; }
    void SetReplacePending(bool pending) { pending_ = pending; }
    // When an earlier run's files are still to be replaced: removes them and
    // says so in one line on standard error. Then nothing is pending.
    void ReplaceEarlierRun();
    // Removes the lock file and gives up the lock (also when the folder goes).
    void Release();

  private:
    // The files of a run that exist in the folder, and the run_r folders.
    void RunFiles(std::vector<std::string>* files, std::vector<std::string>* folders) const;

    std::string dir_;
    std::string lockPath_;
    int lock_ = -1;
    int owner_ = 0;  // the process that took the lock
    std::string resultsName_;
    bool pending_ = false;
};

// The control of a run without checkpoints into a folder: the folder's
// earlier run is replaced just before the results are written.
class ReplaceBeforeResults : public RunControl {
  public:
    explicit ReplaceBeforeResults(OutputFolder* folder) : folder_(folder) {}
    void BeforeResults(const SamplingRun&) override { folder_->ReplaceEarlierRun(); }

  private:
    OutputFolder* folder_;
};
