// Reading the run's state: queries (scene, time, saved keys, events, texts, ...), literals, and
// REFs through the registry (Class.field.field[index]), and the comparisons of expect.
#include "ScenarioImpl.h"

#include "platform/analytics/AppAnalytics.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

using namespace scenario;
using sk::Value;

namespace {
bool savedKeyQuery(const std::string& q) { return q.rfind("pref:", 0) == 0 || q.rfind("haspref:", 0) == 0; }
} // namespace

// --- values --------------------------------------------------------------------------------------

Value ScenarioRunner::Impl::literal(const std::string& tok, bool quoted) {
    // Quotes outrank spelling: "5" or "{time}" in quotes stays text, while the bare word {time} is
    // replaced by the answer of query("time").
    if (quoted) return Value::of(tok);
    if (tok.size() >= 2 && tok.front() == '{' && tok.back() == '}') return query(tok.substr(1, tok.size() - 2));
    if (tok == "true") return Value::of(true);
    if (tok == "false") return Value::of(false);
    if (tok == "null") return {};
    // Integers are tried before decimals, so 3 stays an integer and 3.5 becomes a double. A whole
    // number too large for long long fails parseLong and is kept as a double; what parses as
    // neither stays text.
    long long i = 0;
    if (parseLong(tok, i)) return Value::of(i);
    double d = 0;
    if (parseDouble(tok, d)) return Value::of(d);
    return Value::of(tok);
}

// Walks the stored entries to learn the type the key was saved with, then reads it through the
// getter for that type; types other than int and float are read as strings. A key that is not
// stored gives the text "absent", and haspref: tells that apart from a saved "absent".
Value ScenarioRunner::Impl::prefValue(const std::string& key) {
    for (const auto& e : rt().prefs().entries())
        if (e.key == key) {
            if (e.typeName == "int") return Value::of(static_cast<long long>(rt().prefs().getInt(key)));
            if (e.typeName == "float") return Value::of(static_cast<double>(rt().prefs().getFloat(key)));
            return Value::of(rt().prefs().getString(key));
        }
    return Value::of(std::string("absent"));
}

Value ScenarioRunner::Impl::query(const std::string& q) {
    // Everything else reads the running scene. literal() passes through here too, so a word in
    // braces obeys the same limit.
    if (!started && !savedKeyQuery(q)) error("only saved keys (pref:, haspref:) can be read before start");
    auto after = [&](const char* prefix) -> std::optional<std::string> {
        const std::string p(prefix);
        if (q.rfind(p, 0) == 0) return q.substr(p.size());
        return std::nullopt;
    };
    if (q == "scene") return Value::of(static_cast<long long>(rt().scene().buildIndex));
    if (q == "time") return Value::of(rt().time().time);
    if (auto k = after("pref:")) return prefValue(*k);
    if (auto k = after("haspref:")) return Value::of(rt().prefs().hasKey(*k));
    if (auto t = after("active:")) {
        // Lenient, so a REF that is null reads as false instead of stopping the script. A path or
        // tag that finds nothing is still an error.
        sk::SceneObject* o = target(*t, true);
        return Value::of(o != nullptr && o->activeInHierarchy());
    }
    if (auto t = after("text:")) {
        sk::SceneObject* o = target(*t);
        auto* text = o->getComponent<sk::Text>();
        if (!text) error("'" + *t + "' has no Text");
        return Value::of(text->text);
    }
    if (auto t = after("value:")) {
        sk::SceneObject* o = target(*t);
        auto* slider = o->getComponent<sk::Slider>();
        if (!slider) error("'" + *t + "' has no Slider");
        return Value::of(static_cast<double>(slider->value()));
    }
    if (auto n = after("events:")) return Value::of(static_cast<long long>(sk::EngineAnalytics::of(rt()).count(*n)));
    if (auto n = after("appevents:")) return Value::of(static_cast<long long>(sk::AppAnalytics::of(rt()).count(*n)));
    if (auto t = after("log:")) return Value::of(sk::Log::contains(*t));
    // Asking contains first keeps operator[] from adding an entry for something that was not
    // opened; that counts as 0.
    if (auto u = after("opened:")) return Value::of(static_cast<long long>(opened.contains(*u) ? opened[*u] : 0));
    if (auto c = after("played:")) return Value::of(static_cast<long long>(rt().audio().playedCount(*c)));
    if (q == "audiopaused") return Value::of(rt().audio().listenerPaused);
    if (auto m = after("mixer:")) {
        float db = 0.f;
        if (!rt().audio().mixer()->getFloat(*m, db)) error("the mixer has no exposed parameter '" + *m + "'");
        return Value::of(static_cast<double>(db));
    }
    return ref(q).value;
}

// --- references ----------------------------------------------------------------------------------

sk::Component* ScenarioRunner::Impl::currentInstance(const sk::TypeInfo& t) {
    // A registered static called instance, or else Instance, has the last word: when it is null
    // there is no current instance, and the scene is not searched.
    const sk::StaticInfo* s = t.staticField("instance");
    if (!s) s = t.staticField("Instance");
    if (s) {
        const Value v = s->codec->read(s->address);
        return v.kind == Value::Kind::Component ? v.component.get() : nullptr;
    }
    if (!t.fromComponent) return nullptr;
    // Depth-first search in hierarchy order. Roots and children are pushed last to first so that
    // the first is popped first: with roots A and B and a child C under A, the visit is A, C, B.
    // Activity is not checked, so a component on an inactive object can be returned.
    std::vector<sk::SceneObject*> stack;
    const auto& roots = rt().scene().roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        sk::SceneObject* o = stack.back();
        stack.pop_back();
        // Skipping here leaves out the children as well, so nothing below a destroyed object is
        // found.
        if (o->isDestroyed()) continue;
        for (const auto& c : o->components())
            if (!c->isDestroyed() && t.fromComponent(c.get())) return c.get();
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

// Takes one named step from v. Registered fields come back with slot and codec as well as value;
// object properties, components found by class and a list's length fill in just the value. where
// is the path so far, used in messages. The failing branches rely on error() not returning, since
// no value follows it.
ScenarioRunner::Impl::Nav ScenarioRunner::Impl::fieldOf(const Value& v, const std::string& name, const std::string& where) {
    Nav n;
    const sk::Registry& reg = rt().registry();
    if (v.kind == Value::Kind::Component) {
        sk::Component* c = v.component.get();
        // Looked up by the dynamic class, so a value held through a base class still reaches the
        // fields registered for the derived one.
        const sk::TypeInfo* t = reg.find(std::type_index(typeid(*c)));
        if (!t) error("'" + where + "' is a component of an unregistered class");
        if (const sk::FieldInfo* f = t->field(name)) {
            n.slot = f->address(t->fromComponent(c));
            n.codec = f->codec;
        } else if (const sk::StaticInfo* s = t->staticField(name)) {
            n.slot = s->address;
            n.codec = s->codec;
        } else {
            error(t->name + " has no registered field '" + name + "'");
        }
        n.value = rt().registry().named(n.codec->read(n.slot));
        return n;
    }
    if (v.kind == Value::Kind::Record) {
        const sk::FieldInfo* f = v.recordType ? v.recordType->field(name) : nullptr;
        if (!f) error((v.recordType ? v.recordType->name : std::string("the record")) + " has no field '" + name + "'");
        n.slot = f->address(v.address);
        n.codec = f->codec;
        n.value = rt().registry().named(n.codec->read(n.slot));
        return n;
    }
    if (v.kind == Value::Kind::Object) {
        sk::SceneObject* o = v.object.get();
        // The built-in names are tested first and win over a component class of the same name.
        if (name == "name") n.value = Value::of(o->name);
        else if (name == "tag") n.value = Value::of(o->tag);
        else if (name == "activeSelf") n.value = Value::of(o->activeSelf());
        else if (name == "activeInHierarchy") n.value = Value::of(o->activeInHierarchy());
        else if (name == "position") {
            n.value.kind = Value::Kind::Vector;
            n.value.vectorSize = 3;
            n.value.vector = glm::vec4(o->position(), 0.f);
        } else if (sk::Component* c = o->getComponentByClass(name)) {
            n.value = sk::codec::componentValue(sk::refTo(c));
        } else {
            error("'" + where + "' has no component " + name + " (objects offer name, tag, activeSelf, "
                  "activeInHierarchy, position and their components by class)");
        }
        return n;
    }
    if (v.kind == Value::Kind::List && name == "length") {
        n.value = Value::of(static_cast<long long>(v.integer));
        return n;
    }
    if (v.kind == Value::Kind::Empty) error("'" + where + "' is null");
    error("'" + where + "' has no fields");
}

// Each step starts from the value the one before gave. For Game.cars[2].speed that is the field
// cars, then element 2, then its field speed, while where grows from Game to Game.cars and
// Game.cars[2] for the messages.
ScenarioRunner::Impl::Nav ScenarioRunner::Impl::ref(const std::string& text) {
    std::string cls;
    std::vector<Step> steps;
    if (!parseRef(text, cls, steps)) error("unknown query or REF '" + text + "'");
    const sk::TypeInfo* t = rt().registry().find(cls);
    if (!t) error("unknown REF '" + text + "': no class " + cls);
    Nav n;
    std::string where = cls;
    const Step& first = steps.front();
    // Statics come first because they need no instance, so they can be read even when the scene
    // holds no object of the class.
    if (const sk::StaticInfo* s = t->staticField(first.name)) {
        n.slot = s->address;
        n.codec = s->codec;
        n.value = rt().registry().named(n.codec->read(n.slot));
    } else {
        if (!t->field(first.name)) error("unknown REF '" + text + "': " + cls + " has no field '" + first.name + "'");
        // Instances are looked for just for component classes; any other class can be entered
        // through its statics alone.
        sk::Component* inst = t->category == sk::TypeInfo::Category::Component ? currentInstance(*t) : nullptr;
        if (!inst) error("no current " + cls + " for '" + text + "'");
        n = fieldOf(sk::codec::componentValue(sk::refTo(inst)), first.name, where);
    }
    where += "." + first.name;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.index) {
            if (n.value.kind != Value::Kind::List) error("'" + where + "' is not a list");
            // The size is checked before element() is called: with 3 elements, 0 to 2 pass. The
            // index is unsigned, so it needs no lower bound.
            if (s.at >= n.value.listCodec->size(n.value.address))
                error("'" + where + "' has " + std::to_string(n.value.integer) + " elements, no [" +
                      std::to_string(s.at) + "]");
            // A fresh Nav, so the list's own slot and codec are not carried over to the element.
            Nav e;
            e.value = rt().registry().named(n.value.listCodec->element(n.value.address, s.at));
            n = e;
            where += "[" + std::to_string(s.at) + "]";
        } else {
            n = fieldOf(n.value, s.name, where);
            where += "." + s.name;
        }
    }
    return n;
}

// An object is named by a path starting with '/', by tag: or by a REF; a REF to a component gives
// the object it sits on. lenient matters only for a REF that is null, which then returns nullptr
// instead of being an error.
sk::SceneObject* ScenarioRunner::Impl::target(const std::string& t, bool lenient) {
    if (!t.empty() && t.front() == '/') {
        sk::SceneObject* o = rt().scene().find(t);
        if (!o) error("target '" + t + "' not found");
        return o;
    }
    if (t.rfind("tag:", 0) == 0) {
        sk::SceneObject* o = rt().scene().findWithTag(t.substr(4));
        if (!o) error("no active object with tag '" + t.substr(4) + "'");
        return o;
    }
    const Value v = ref(t).value;
    if (v.kind == Value::Kind::Object) return v.object.get();
    if (v.kind == Value::Kind::Component) return v.component->objectPtr();
    if (v.kind == Value::Kind::Empty) {
        if (lenient) return nullptr;
        error("target '" + t + "' is null");
    }
    error("target '" + t + "' is not an object");
}

// --- checks --------------------------------------------------------------------------------------

bool ScenarioRunner::Impl::compare(const Value& a, const std::string& op, const Value& b) {
    double x = 0, y = 0;
    // Works on the printed form of both sides, numbers included, so it is settled before the
    // numeric branch: 125 contains 25.
    if (op == "contains") return a.toString().find(b.toString()) != std::string::npos;
    if (numberOf(a, x) && numberOf(b, y)) {
        // Equality allows a gap of 1e-5, scaled by the larger magnitude once that exceeds 1: 1000
        // and 1000.005 are equal, as the limit there is about 0.01, but 0 and 0.005 are not. The
        // ordering tests use eq too, so values within the gap are neither less nor greater.
        const bool eq = std::fabs(x - y) <= 1e-5 * std::max({1.0, std::fabs(x), std::fabs(y)});
        if (op == "==") return eq;
        if (op == "!=") return !eq;
        if (op == "<") return x < y && !eq;
        if (op == "<=") return x < y || eq;
        if (op == ">") return x > y && !eq;
        if (op == ">=") return x > y || eq;
    }
    // Reached with == or != when at least one side is not a number; the text "5" and the number 5
    // were already compared as numbers above.
    if (op == "==") return a.toString() == b.toString();
    if (op == "!=") return a.toString() != b.toString();
    error("'" + op + "' compares numbers; " + shown(a) + " and " + shown(b) + " are not both numbers");
}

// Counts and prints the failure, then returns to the caller, where error() would end the run.
void ScenarioRunner::Impl::failCheck(const std::string& what) {
    ++failed;
    stamp();
    out << "FAIL " << file << ":" << lineNo << ": " << what << "\n";
}
