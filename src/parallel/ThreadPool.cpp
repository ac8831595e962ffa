/*
 * Runs a callback over items 0 .. count-1 on a fixed set of worker threads plus the calling
 * thread, which acts as thread 0. Each call publishes the job under the mutex and bumps a
 * generation counter that wakes the workers. Every thread then claims items from one shared atomic
 * counter, and the caller waits until busy_ drops to zero. ForEachInOrder also marks each item
 * done, so the caller can hand the items to then() strictly in item order while later items still
 * run. job_, count_ and next_ exist once, so one call must return before the next begins.
 */
#include "parallel/ThreadPool.h"

#include <sched.h>

ThreadPool::ThreadPool(int threads) {
    // A pool of threads has threads - 1 workers numbered from 1. With threads <= 1 there are none,
    // and every item runs in the caller.
    for (int t = 1; t < threads; ++t) workers_.emplace_back(&ThreadPool::WorkerLoop, this, t);
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Setting stop_ under the mutex means no worker can miss it between testing the predicate
        // and going to sleep.
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

int ThreadPool::AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only the CPUs this process may run on. If that fails, the code
    // falls back to hardware_concurrency, and to 1 when that is 0.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const unsigned int hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

void ThreadPool::RunItems(int thread) {
    // fetch_add gives each item to exactly one thread. A thread stops at its first claim past
    // count_, so next_ ends above count_ once every thread has stopped.
    for (int item = next_.fetch_add(1); item < count_; item = next_.fetch_add(1)) {
        (*job_)(item, thread);
        if (markDone_) done_[item].store(1, std::memory_order_release);
    }
}

void ThreadPool::Dispatch(int count, const std::function<void(int, int)>& fn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &fn;
        count_ = count;
        next_.store(0);
        // busy_ counts only workers, and each worker lowers it once per dispatch even if it
        // claimed no item. This is how AwaitWorkers knows every worker has left RunItems.
        busy_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
}

void ThreadPool::AwaitWorkers() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
}

void ThreadPool::ForEach(int count, const std::function<void(int, int)>& fn) {
    if (count <= 0) return;
    if (workers_.empty() || count == 1) {
        for (int item = 0; item < count; ++item) fn(item, 0);
        return;
    }
    markDone_ = false;
    Dispatch(count, fn);
    RunItems(0);
    AwaitWorkers();
}

void ThreadPool::ForEachInOrder(int count, const std::function<void(int, int)>& fn,
                                const std::function<void(int)>& then) {
    if (count <= 0) return;
    if (workers_.empty() || count == 1) {
        for (int item = 0; item < count; ++item) {
            fn(item, 0);
            then(item);
        }
        return;
    }
    // The done_ atomics cannot be resized, so the vector is replaced, and only when it is too
    // small.
    if (static_cast<int>(done_.size()) < count)
        done_ = std::vector<std::atomic<unsigned char>>(count);
    for (int item = 0; item < count; ++item) done_[item].store(0, std::memory_order_relaxed);
    markDone_ = true;
    Dispatch(count, fn);
    for (int passed = 0; passed < count;) {
        // The caller passes item `passed` to then() once its flag is set. Otherwise it claims and
        // runs a new item itself. For example, with count 3, if a worker holds item 0, the caller
        // runs 1 and then 2, then yields until 0 is marked and hands over 0, 1 and 2 in turn.
        if (done_[passed].load(std::memory_order_acquire)) {
            then(passed++);
            continue;
        }
        const int item = next_.fetch_add(1);
        if (item < count) {
            fn(item, 0);
            done_[item].store(1, std::memory_order_release);
        } else {
            std::this_thread::yield();  // the item is still running on a worker
        }
    }
    AwaitWorkers();
    markDone_ = false;
}

void ThreadPool::WorkerLoop(int thread) {
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing with the generation last seen makes each worker join each dispatch once; a
            // spurious wakeup with no new generation goes back to waiting.
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        RunItems(thread);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--busy_ == 0) finished_.notify_one();
    }
}
