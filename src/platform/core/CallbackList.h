#pragma once
// An editor-bound callback list: method calls on scene objects configured in content, plus
// listeners added at run time. Invoking it runs the configured calls in order, then the listeners.
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace sk {

class SceneObject;
class Component;

// The one optional argument of a call bound in content: a value, or a component named by the
// path of its object (a screen passed to the menu's switch).
using CallArg = std::variant<std::monostate, int, float, bool, std::string, Ref<Component>>;

// The kind of argument a registered method takes.
enum class ArgKind { None, Int, Float, Bool, Text, Object };

class Registry;
struct TypeInfo;
struct MethodInfo;

struct BoundCall {
    Ref<SceneObject> target;
    std::string component; // registered class name
    std::string method;
    CallArg argument;
    ArgKind kind = ArgKind::None; // picks the method among those of the name

    // The class and method looked up by name in `resolvedIn`, kept for the next invocation.
    mutable const Registry* resolvedIn = nullptr;
    mutable const TypeInfo* type = nullptr;
    mutable const MethodInfo* resolved = nullptr;
};

class CallbackList {
public:
    std::vector<BoundCall> calls;

    int addListener(std::function<void()> f) {
        listeners_.push_back({++lastId_, std::move(f)});
        return lastId_;
    }
    void removeListener(int id) { std::erase_if(listeners_, [&](const auto& l) { return l.first == id; }); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    bool empty() const { return calls.empty() && listeners_.empty(); }

    void invoke() const;

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int lastId_ = 0;
};

} // namespace sk
