#pragma once
// Runs timed sequences and delayed named calls. Due work runs once per frame, after the
// per-frame calls, in the order it was scheduled.
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Component;

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(&time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts a sequence for `owner` and runs it up to its first wait.
    void start(Component& owner, Sequence sequence);
    void stopAll(const Component& owner);
    std::size_t runningCount() const;

    void invoke(Component& owner, std::string name, float delay, std::function<void()> call);
    void cancel(const Component& owner, const std::string& name);
    void cancelAll(const Component& owner);
    bool isInvoking(const Component& owner, const std::string& name) const;

    // Resumes due sequences and fires due delayed calls.
    void runDue();
    // Ends the sequences of components whose object left the hierarchy or was destroyed.
    void dropDead();
    void clear();

    const Time& time() const { return *time_; }

private:
    struct Running {
        std::weak_ptr<Component> owner;
        const Component* ownerKey;
        Sequence::Handle handle;
        std::uint64_t id = 0;
        bool executing = false;
        bool finished = false;
        bool stopped = false;
    };
    struct Delayed {
        std::weak_ptr<Component> owner;
        const Component* ownerKey;
        std::string name;
        double due;
        std::uint64_t order;
        std::function<void()> call;
        bool cancelled = false;
        bool fired = false;
    };
    void resumeAt(std::size_t index);
    bool isDue(const Sequence::promise_type& p) const;

    const Time* time_;
    std::vector<Running> running_;
    // Shared so that a call cancelled by another call of the same batch is still seen as
    // cancelled when its turn comes.
    std::vector<std::shared_ptr<Delayed>> delayed_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t nextId_ = 0;
};

} // namespace sk
