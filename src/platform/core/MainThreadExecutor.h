#pragma once
// Work posted from any thread, run on the main thread when the frame drains the queue.
#include <functional>
#include <mutex>
#include <vector>

namespace sk {

class MainThreadExecutor {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    // Runs what was queued before this call; work posted while draining waits for the next frame.
    void drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queue_);
        }
        for (auto& w : batch) w();
    }
    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace sk
