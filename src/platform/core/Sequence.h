#pragma once
// Timed sequences as coroutines. A component starts one with startSequence(mySequence());
// it runs at once up to its first wait, then the scheduler resumes it after each wait:
//
//     sk::Sequence Door::openwait() {
//         co_await sk::wait(6.f);          // game time
//         co_await sk::waitRealtime(0.5f); // real time, goes on at time scale 0
//         co_await sk::nextFrame();
//     }
//
// A sequence belongs to its component and ends (its frame destroyed) when that component's
// object is deactivated or destroyed, or when the component stops all its sequences.
#include <coroutine>
#include <exception>
#include <utility>

namespace sk {

class Scheduler;

enum class WaitKind { None, GameTime, RealTime, NextFrame };

class Sequence {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        WaitKind waitKind = WaitKind::None;
        double until = 0.0;
        unsigned long long frame = 0;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failed = std::current_exception(); }
        std::exception_ptr failed;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Awaitables. They record what the sequence waits for; the scheduler decides when to resume.
struct WaitFor {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitFor wait(float seconds) { return {WaitKind::GameTime, seconds}; }
inline WaitFor waitRealtime(float seconds) { return {WaitKind::RealTime, seconds}; }
inline WaitFor nextFrame() { return {WaitKind::NextFrame, 0.0}; }

} // namespace sk
