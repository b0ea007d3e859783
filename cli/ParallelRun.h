// SPDX-License-Identifier: MIT
#pragma once
// Work on many items by several threads, with the results handed over in the items' order.
//
// Workers take the next item as they become free. A result that is ready before those
// ahead of it waits in a window of kSlotsPerWorker slots a worker; a worker that would run
// past the window waits too, so memory holds only the window's results however many items
// there are, and one slow item holds up at most the window behind it.
//
// `work(i, context)` runs on a worker thread and must touch nothing that another item's
// work touches but the worker's own `context`, a Context each worker makes for itself and
// keeps for the whole run (the file system with its read buffer: a worker opens all its
// files through one). `deliver(i, result)` and `idle()` run on the calling thread, one at
// a time, `deliver` in order of i. `idle` is called about every kIdleInterval while the
// next result is not ready, and after each delivery.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// The number of workers when none is asked for: one a processor.
std::size_t DefaultWorkerCount();

template <class Result, class Context>
class OrderedRun {
public:
    // A result is a report of about a kilobyte, so the window costs each worker about half
    // of its read buffer; a narrower one let a worker that the system paused (on a busy
    // machine) stall all the others within a few files.
    static constexpr std::size_t kSlotsPerWorker = 32;
    static constexpr std::chrono::milliseconds kIdleInterval{100};

    OrderedRun(std::size_t count, std::size_t workers)
        : m_count(count),
          m_workers(std::max<std::size_t>(1, std::min(workers, count))),
          m_slots(m_workers * kSlotsPerWorker)
    {
    }

    template <class Work, class Deliver, class Idle>
    void Run(Work&& work, Deliver&& deliver, Idle&& idle)
    {
        // One worker gains nothing over this thread, and a thread costs its start-up (a
        // whole run over one file, the common command, is a few milliseconds).
        if (m_workers == 1) {
            RunHere(work, deliver, idle);
            return;
        }
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < m_workers; ++t) {
            if (!Start(threads, work))
                break;
        }
        if (threads.empty()) {
            // No thread could be started: this one does the work.
            RunHere(work, deliver, idle);
            return;
        }
        for (std::size_t i = 0; i < m_count; ++i) {
            Result result = Collect(i, idle);
            deliver(i, result);
            idle();
        }
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    template <class Work>
    bool Start(std::vector<std::thread>& threads, Work& work)
    {
        try {
            threads.emplace_back([this, &work] { WorkerLoop(work); });
            return true;
        } catch (const std::system_error&) {
            return false;  // the system has no more threads for us; the others do it
        }
    }

    template <class Work, class Deliver, class Idle>
    void RunHere(Work& work, Deliver& deliver, Idle& idle)
    {
        Context context;
        for (std::size_t i = 0; i < m_count; ++i) {
            Result result = work(i, context);
            deliver(i, result);
            idle();
        }
    }

    template <class Work>
    void WorkerLoop(Work& work)
    {
        Context context;
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_room.wait(lock, [&] {
                    return m_claimed >= m_count || m_claimed < m_delivered + m_slots.size();
                });
                if (m_claimed >= m_count)
                    return;
                i = m_claimed++;
            }
            Result result = work(i, context);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_slots[i % m_slots.size()] = std::move(result);
            if (i == m_delivered)
                m_ready.notify_one();
        }
    }

    // Waits for item i's result, calling `idle` meanwhile, and frees its slot.
    template <class Idle>
    Result Collect(std::size_t i, Idle& idle)
    {
        std::optional<Result>& slot = m_slots[i % m_slots.size()];
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_ready.wait_for(lock, kIdleInterval, [&] { return slot.has_value(); })) {
            lock.unlock();
            idle();
            lock.lock();
        }
        Result result = std::move(*slot);
        slot.reset();
        ++m_delivered;
        m_room.notify_all();
        return result;
    }

    const std::size_t m_count;
    const std::size_t m_workers;
    std::mutex m_mutex;
    std::condition_variable m_ready;             // the next result in order is there
    std::condition_variable m_room;              // the window moved on
    std::vector<std::optional<Result>> m_slots;  // item i waits in slot i % size
    std::size_t m_claimed = 0;                   // items handed to workers
    std::size_t m_delivered = 0;                 // items handed over in order
};
