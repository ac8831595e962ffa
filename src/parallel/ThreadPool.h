// A small fixed pool of worker threads, started once per run: ForEach hands
// out the items 0 .. count-1 to the calling thread and the workers and
// returns when every item is done. Which thread runs an item, and when, is
// left open; callers make each item write only its own data.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
  public:
    // threads >= 1 in all, the calling thread included: threads - 1 workers.
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Number of threads that run items (workers and the caller).
    int Size() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs fn(item, thread) for item = 0 .. count-1; thread is 0 for the
    // caller and 1 .. Size()-1 for the workers, so per-thread work arrays can
    // be indexed by it.
    void ForEach(int count, const std::function<void(int item, int thread)>& fn);

    // As ForEach, and then(item) runs on the calling thread for item = 0 ..
    // count-1 in that order, each as soon as its fn has returned: the calling
    // thread takes items of its own while it waits, so the in-order work
    // overlaps the rest of the items instead of following them.
    void ForEachInOrder(int count, const std::function<void(int item, int thread)>& fn,
                        const std::function<void(int item)>& then);

    // The number of processors the process may run on (its affinity mask), at least 1.
    static int AvailableCores();

  private:
    void WorkerLoop(int thread);
    void RunItems(int thread);
    // Starts the workers on job_ over count items (the caller then takes part).
    void Dispatch(int count, const std::function<void(int, int)>& fn);
    void AwaitWorkers();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void(int, int)>* job_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    // With ForEachInOrder: done_[item] is set once fn(item) has returned.
    std::vector<std::atomic<unsigned char>> done_;
    bool markDone_ = false;
    int busy_ = 0;
    unsigned long generation_ = 0;
    bool stop_ = false;
};
