#pragma once
// Weak handles to scene objects and components. A Ref reads as empty once its target has been
// destroyed, so "is it there?" is always a safe question; a Ref never keeps its target alive.
#include <memory>
#include <type_traits>

namespace sk {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : ptr_(target), raw_(target.get()) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : ptr_(other.weak()), raw_(other.get()) {}

    // Targets live and die on the main thread, so while the handle has not expired the target is
    // there: no need to take (and drop) a counted reference to read it.
    T* get() const { return ptr_.expired() ? nullptr : raw_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !ptr_.expired(); }
    bool empty() const { return ptr_.expired(); }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }

    const std::weak_ptr<T>& weak() const { return ptr_; }
    std::shared_ptr<T> lock() const { return ptr_.lock(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.empty(); }

    // Downcast; empty when the target is not a U.
    template <class U>
    Ref<U> as() const { return Ref<U>(std::dynamic_pointer_cast<U>(ptr_.lock())); }

private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;
};

// A handle to an object that is known to be alive now (usually `this`).
template <class T>
Ref<T> refTo(T* target) {
    if (!target) return {};
    return Ref<T>(std::static_pointer_cast<T>(target->shared_from_this()));
}

} // namespace sk
