/*
 * Keeps two lists for components, suspended coroutines and delayed calls, and runs what has come
 * due on each runDue. start takes the handle out of its Sequence, so from then on the list is
 * responsible for destroying the frame. A co_await stores its wait in the promise through
 * await_suspend, isDue reads it back, and resumeAt runs the body to its next wait. Work run from
 * here may start, stop or cancel other work, so sequences are found again by id and cancelled
 * calls are only flagged.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace sk {

namespace {
// A wait is due within a hair of its end, so 6 s of 1/60 s frames is 360 frames, not 361.
constexpr double kWaitEpsilon = 1e-7;
} // namespace

// Writes just the field its kind needs: wait(6) at game time 2 stores until = 8, while nextFrame
// in frame 100 stores frame = 100.
void WaitFor::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.waitKind = kind;
    const Time& t = p.scheduler->time();
    switch (kind) {
    case WaitKind::GameTime: p.until = t.time + seconds; break;
    case WaitKind::RealTime: p.until = t.realtime + seconds; break;
    case WaitKind::NextFrame: p.frame = t.frameCount; break;
    case WaitKind::None: break;
    }
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    // A coroutine may be destroyed only while it is suspended, so an executing one is passed over.
    for (auto& r : running_)
        if (r.handle && !r.executing) r.handle.destroy();
    running_.clear();
    delayed_.clear();
}

// Sequences need an active object as well as a living component. runDue and dropDead end those
// that fail this test, so reactivating the object does not bring them back.
static bool ownerAlive(const std::weak_ptr<Component>& w) {
    auto c = w.lock();
    return c && !c->isDestroyed() && c->objectPtr() && c->objectPtr()->activeInHierarchy();
}

void Scheduler::start(Component& owner, Sequence sequence) {
    Sequence::Handle h = sequence.release();
    if (!h) return;
    if (!owner.objectPtr() || !owner.objectPtr()->activeInHierarchy() || owner.isDestroyed()) {
        Log::write("Coroutine couldn't be started because the object '" +
                   (owner.objectPtr() ? owner.objectPtr()->name : std::string("?")) + "' is inactive");
        h.destroy();
        return;
    }
    // Must be set before the first resume, because the first co_await reads the clock through it.
    h.promise().scheduler = this;
    running_.push_back(Running{owner.weak_from_this(), &owner, h});
    resumeAt(running_.size() - 1);
}

void Scheduler::resumeAt(std::size_t index) {
    // The entry may move while the sequence runs (it can start others), so go by id.
    const std::uint64_t id = running_[index].id = ++nextId_;
    Sequence::Handle h = running_[index].handle;
    running_[index].executing = true;
    h.resume();
    auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.id == id; });
    if (it == running_.end()) return;
    it->executing = false;
    // An exception that leaves the body is held in the promise; rethrowing it here gets its text
    // for the log and keeps it from the caller.
    if (h.promise().failed) {
        try {
            std::rethrow_exception(h.promise().failed);
        } catch (const std::exception& e) {
            Log::write(std::string("A timed sequence failed: ") + e.what());
        } catch (...) {
            Log::write("A timed sequence failed");
        }
        it->finished = true;
    }
    // The final suspend keeps the frame alive after the body ends, so done() can still be asked
    // and the frame must be destroyed by hand.
    if (h.done()) it->finished = true;
    if (it->finished || it->stopped) {
        h.destroy();
        running_.erase(it);
    }
}

// A wait until 8 is due from 8 less the epsilon. A wait stored in frame 100 is due from 101, since
// the strict comparison refuses the same frame.
bool Scheduler::isDue(const Sequence::promise_type& p) const {
    switch (p.waitKind) {
    case WaitKind::GameTime: return time_->time >= p.until - kWaitEpsilon;
    case WaitKind::RealTime: return time_->realtime >= p.until - kWaitEpsilon;
    case WaitKind::NextFrame: return time_->frameCount > p.frame;
    case WaitKind::None: return true;
    }
    return true;
}

void Scheduler::stopAll(const Component& owner) {
    for (std::size_t i = 0; i < running_.size();) {
        Running& r = running_[i];
        if (r.ownerKey != &owner) {
            ++i;
            continue;
        }
        if (r.executing) {
            // It is on the stack right now: it is freed as soon as it yields.
            r.stopped = true;
            ++i;
            continue;
        }
        // After the erase the next entry sits at i, so i must not advance.
        r.handle.destroy();
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::size_t Scheduler::runningCount() const { return running_.size(); }

// A negative delay counts as 0. The order number settles ties between calls with the same due
// time.
void Scheduler::invoke(Component& owner, std::string name, float delay, std::function<void()> call) {
    delayed_.push_back(std::make_shared<Delayed>(Delayed{owner.weak_from_this(), &owner, std::move(name),
                                                         time_->time + std::max(0.f, delay), nextOrder_++,
                                                         std::move(call)}));
}

// Only flags the call, as runDue may hold it in its current batch; the entry is erased later by
// runDue or dropDead.
void Scheduler::cancel(const Component& owner, const std::string& name) {
    for (auto& d : delayed_)
        if (d->ownerKey == &owner && d->name == name) d->cancelled = true;
}

void Scheduler::cancelAll(const Component& owner) {
    for (auto& d : delayed_)
        if (d->ownerKey == &owner) d->cancelled = true;
}

bool Scheduler::isInvoking(const Component& owner, const std::string& name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const std::shared_ptr<Delayed>& d) {
        return !d->cancelled && !d->fired && d->ownerKey == &owner && d->name == name && !d->owner.expired();
    });
}

void Scheduler::runDue() {
    // Sequences: each due one once, in start order; ones started now wait for the next frame.
    std::vector<std::uint64_t> ids;
    ids.reserve(running_.size());
    for (auto& r : running_) {
        if (r.id == 0) r.id = ++nextId_;
        ids.push_back(r.id);
    }
    for (std::uint64_t id : ids) {
        auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.id == id; });
        // An earlier sequence of this pass may have stopped this one.
        if (it == running_.end() || it->executing) continue;
        if (!ownerAlive(it->owner)) {
            it->handle.destroy();
            running_.erase(it);
            continue;
        }
        if (!isDue(it->handle.promise())) continue;
        resumeAt(static_cast<std::size_t>(it - running_.begin()));
    }

    // Delayed calls: due ones in order of due time, then of scheduling. A call survives the
    // deactivation of its object; it is dropped when its component is destroyed.
    std::vector<std::shared_ptr<Delayed>> due;
    // The batch holds its own pointers, so a call may invoke more work while the batch runs; that
    // work waits for the next runDue.
    for (auto& d : delayed_)
        if (!d->cancelled && time_->time >= d->due - kWaitEpsilon) due.push_back(d);
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    for (auto& d : due) {
        // The lock also keeps the component alive while its call runs.
        auto c = d->owner.lock();
        // Dropped with its component, or cancelled by an earlier call of this batch.
        if (!c || c->isDestroyed() || d->cancelled) continue;
        d->fired = true;
        d->call();
    }
    std::erase_if(delayed_, [](const auto& d) { return d->cancelled || d->fired; });
}

void Scheduler::dropDead() {
    for (std::size_t i = 0; i < running_.size();) {
        if (!running_[i].executing && !ownerAlive(running_[i].owner)) {
            running_[i].handle.destroy();
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Calls whose component has expired are skipped by runDue but stay listed until this point.
    std::erase_if(delayed_, [](const auto& d) { return d->cancelled || d->owner.expired(); });
}

} // namespace sk
