// The registry and its codecs: names taken once, a class's fields, methods and overloads found
// and called by name, class names of components in a run, and values checked on the way in.
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/registry/EngineTypes.h"
#include "platform/registry/Registry.h"
#include "platform/sky/DayNightCycle.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Drives the registry and its codecs through a small component that describes itself. The
// component lists its fields, methods and statics once in a static function; the tests then look
// those entries up by name and read, write or call through them, comparing what the real object
// holds. Registries are built anew for the tests, while the component's static counter is shared
// by the whole program. The codec tests need no component: a table of inputs goes into plain slots
// by two routes, JSON loading and direct writing, and both must agree on what is refused. The last
// test repeats group registration and watches the log and the class count.
class Dial : public sk::Component {
public:
    int turns = 0;
    float rate = 1.f;
    std::string last;
    static int made;

    void Reset() { last = "reset"; }
    void Show(int n) { last = "int " + std::to_string(n); }
    void Show(std::string s) { last = "text " + s; }
    void Show(Dial* d) { last = d ? "dial" : "no dial"; }

    static void describe(sk::Describe<Dial>& d) {
        // Show is overloaded, so a bare &Dial::Show would be ambiguous; each static_cast picks one
        // signature. All three go in under the same name and are told apart later by argument
        // kind.
        d.field("turns", &Dial::turns)
            .field("rate", &Dial::rate, sk::nonNegative)
            .method("Reset", &Dial::Reset)
            .method("Show", static_cast<void (Dial::*)(int)>(&Dial::Show))
            .method("Show", static_cast<void (Dial::*)(std::string)>(&Dial::Show))
            .method("Show", static_cast<void (Dial::*)(Dial*)>(&Dial::Show))
            .staticField("made", &Dial::made);
    }
};
// Nothing counts instances here: the value changes only when a test assigns it.
int Dial::made = 0;

// Has nothing to describe; it exists to be a class other than Dial that asks for Dial's name.
class Knob : public sk::Component {
public:
    static void describe(sk::Describe<Knob>&) {}
};

// Each call builds a separate registry, so what one test registers can't reach another. It is
// handed out as const, which closes it to further registration through this pointer.
std::shared_ptr<const sk::Registry> dialRegistry() {
    auto r = std::make_shared<sk::Registry>();
    r->add<Dial>("Dial");
    return r;
}

TEST(Registry, RefusesANameOrAClassRegisteredTwice) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*second)(sk::Registry&);
        const char* message;
    } cases[] = {
        {"same name, other class", [](sk::Registry& r) { r.add<Knob>("Dial"); }, "'Dial' is registered twice"},
        {"same class, other name", [](sk::Registry& r) { r.add<Dial>("Gauge"); }, "registered already as 'Dial'"},
    };
    for (const auto& c : cases) {
        // A new registry per case, so the first add below is the only registration the second one
        // can clash with.
        sk::Registry r;
        r.add<Dial>("Dial");
        try {
            c.second(r);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_EQ(r.find("Dial")->cpp, std::type_index(typeid(Dial))) << c.what << ": the first stays";
        // Matters for the case that adds Dial again as "Gauge": the refused name must not be left
        // behind as an entry.
        EXPECT_EQ(r.find("Gauge"), nullptr);
    }
}

TEST(Registry, FindsAndCallsFieldsMethodsAndOverloadsByKind) {
    sk::Runtime rt(dialRegistry());
    const sk::Registry& r = rt.registry();
    const sk::TypeInfo* t = r.find("Dial");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(r.find<Dial>(), t);
    EXPECT_EQ(t->field("nope"), nullptr);
    // No Show takes a float, and the lookup does not fall back to the int overload: it gives null.
    EXPECT_EQ(t->method("Show", sk::ArgKind::Float), nullptr);

    sk::SceneObject* o = rt.scene().createObject("Dial");
    // The cast is unchecked; it holds because the component was created under the name Dial is
    // registered with.
    auto* dial = static_cast<Dial*>(o->attachComponent(r.create("Dial")));
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(r.create("Nope"), nullptr);

    const sk::FieldInfo* turns = t->field("turns");
    ASSERT_NE(turns, nullptr);
    // A field's address depends on the instance, so the component pointer first goes through
    // fromComponent and then to address. The static field further down has one address and needs
    // no object.
    ASSERT_TRUE(turns->codec->write(turns->address(t->fromComponent(dial)), sk::Value::of(7LL)));
    EXPECT_EQ(dial->turns, 7);
    Dial::made = 3;
    const sk::StaticInfo* made = t->staticField("made");
    EXPECT_EQ(made->codec->read(made->address).integer, 3);

    EXPECT_TRUE(r.call(*dial, "Reset"));
    EXPECT_EQ(dial->last, "reset");
    EXPECT_FALSE(r.call(*dial, "Nope"));
    struct Call {
        // The kind chooses the overload, not the type held in arg. Under Int, 2.9f reaches
        // Show(int) as 2, cut rather than rounded to 3; under Object, an empty arg arrives as a
        // null Dial pointer and gives "no dial".
        sk::ArgKind kind;
        sk::CallArg arg;
        const char* last;
    } calls[] = {
        {sk::ArgKind::Int, 4, "int 4"},
        {sk::ArgKind::Int, 2.9f, "int 2"},
        {sk::ArgKind::Text, std::string("hi"), "text hi"},
        {sk::ArgKind::Object, sk::refTo(static_cast<sk::Component*>(dial)), "dial"},
        {sk::ArgKind::Object, sk::CallArg{}, "no dial"},
    };
    for (const auto& c : calls) {
        const sk::MethodInfo* m = t->method("Show", c.kind);
        ASSERT_NE(m, nullptr);
        m->call(dial, c.arg);
        // Neighbouring rows expect different texts, so a call that did nothing would leave the
        // previous row's text and fail here.
        EXPECT_EQ(dial->last, c.last);
    }
}

TEST(Registry, ClassNamesOfComponentsComeFromTheirRun) {
    sk::Runtime rt(dialRegistry());
    sk::SceneObject* o = rt.scene().createObject("A");
    const sk::Component* made = o->attachComponent(rt.registry().create("Dial"));
    const sk::Component* added = o->addComponent<Dial>();
    EXPECT_EQ(made->className(), "Dial");
    EXPECT_EQ(added->className(), "Dial") << "made in code: found through the run's registry";
    // Both components on the object are Dials; the one attached first is returned, so the order of
    // the two lines that make them matters.
    EXPECT_EQ(o->getComponentByClass("Dial"), made);

    sk::Runtime bare;
    const sk::Component* elsewhere = bare.scene().createObject("B")->addComponent<Dial>();
    EXPECT_EQ(elsewhere->className(), "") << "a run without the class does not know it";
    // The component lives in the other run, yet this registry can name it: the answer depends on
    // the registry asked, not on where the component belongs.
    EXPECT_EQ(rt.registry().classNameOf(*elsewhere), "Dial");
}

// Collects the first error of a codec; references and names are not part of these cases.
class Checker final : public sk::LoadContext {
public:
    // Keeps a reference, so the registry must outlive the checker.
    explicit Checker(const sk::Registry& r) : registry_(r) {}
    std::string error;
    bool checking() const override { return false; }
    const sk::Registry& registry() const override { return registry_; }
    bool fail(const std::string& expected) override {
        // Later errors are dropped, so the text stays that of the first failure.
        if (error.empty()) error = expected;
        return false;
    }
    void push(const std::string&) override {}
    void pop() override {}
    // This and the overrides below refuse without recording an error themselves.
    bool object(const nlohmann::json&, sk::Ref<sk::SceneObject>&) override { return false; }
    bool component(const nlohmann::json&, const sk::TypeInfo&, sk::Ref<sk::Component>&) override { return false; }
    bool asset(const nlohmann::json&, const sk::TypeInfo&, std::shared_ptr<void>&) override { return false; }
    bool prefab(const nlohmann::json&, sk::TemplateRef&) override { return false; }
    bool clip(const nlohmann::json&, sk::ClipRef&) override { return false; }
    bool mixer(const nlohmann::json&, sk::MixerRef&) override { return false; }

private:
    const sk::Registry& registry_;
};

// Each value goes in through content (JSON) and through a scenario's `set` (a Value), and what
// goes in reads back the same.
TEST(Codecs, NumbersRoundTripAndRefuseWhatTheirFieldCannotHold) {
    // The table's void pointers point into this one object. Resetting it by assignment keeps those
    // addresses valid.
    struct Slots {
        int i = 0;
        unsigned char byte = 0;
        float f = 0.f;
        float nonNeg = 0.f;
        bool b = false;
        std::string s;
    } slots;
    // JSON has no literal for infinity or NaN, so these two can only be tried as a Value.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        const sk::FieldCodec* codec;
        // Untyped, so each row must pair the slot with a codec of the same type.
        void* slot;
        const char* json; // nullptr: the value goes in as `value` only
        sk::Value value;
        bool accepted;
        // Compared as text, so one column serves all types: 3.0 stored in the int slot reads back
        // as "3".
        const char* readBack;
    } cases[] = {
        {"int", sk::codecFor<int>(), &slots.i, "-42", sk::Value::of(-42LL), true, "-42"},
        {"int from a whole float", sk::codecFor<int>(), &slots.i, "3.0", sk::Value::of(3.0), true, "3"},
        {"int with a fraction", sk::codecFor<int>(), &slots.i, "3.5", sk::Value::of(3.5), false, nullptr},
        {"int beyond 32 bits", sk::codecFor<int>(), &slots.i, "3000000000", sk::Value::of(3000000000LL), false, nullptr},
        {"int not a number", sk::codecFor<int>(), &slots.i, "\"7\"", sk::Value::of(std::string("7")), false, nullptr},
        {"byte 255", sk::codecFor<unsigned char>(), &slots.byte, "255", sk::Value::of(255LL), true, "255"},
        {"byte 256", sk::codecFor<unsigned char>(), &slots.byte, "256", sk::Value::of(256LL), false, nullptr},
        {"byte below zero", sk::codecFor<unsigned char>(), &slots.byte, "-1", sk::Value::of(-1LL), false, nullptr},
        {"float", sk::codecFor<float>(), &slots.f, "0.25", sk::Value::of(0.25), true, "0.25"},
        {"float beyond its range", sk::codecFor<float>(), &slots.f, "1e39", sk::Value::of(1e39), false, nullptr},
        {"float infinite", sk::codecFor<float>(), &slots.f, nullptr, sk::Value::of(inf), false, nullptr},
        {"float NaN", sk::codecFor<float>(), &slots.f, nullptr, sk::Value::of(nan), false, nullptr},
        {"non-negative zero", sk::nonNegativeCodecFor<float>(), &slots.nonNeg, "0", sk::Value::of(0.0), true, "0"},
        {"non-negative below zero", sk::nonNegativeCodecFor<float>(), &slots.nonNeg, "-0.5", sk::Value::of(-0.5), false,
         nullptr},
        {"bool", sk::codecFor<bool>(), &slots.b, "true", sk::Value::of(true), true, "true"},
        {"bool from a number", sk::codecFor<bool>(), &slots.b, "1", sk::Value::of(std::string("x")), false, nullptr},
        {"text", sk::codecFor<std::string>(), &slots.s, "\"a b\"", sk::Value::of(std::string("a b")), true, "a b"},
    };
    sk::Registry registry;
    for (const auto& c : cases) {
        slots = Slots{};
        if (c.json) {
            Checker ctx(registry);
            const bool loaded = c.codec->load(c.slot, nlohmann::json::parse(c.json), ctx);
            EXPECT_EQ(loaded, c.accepted) << c.what << " (content) " << ctx.error;
            // A refusal must also give a reason, and an accepted value must leave none.
            EXPECT_EQ(ctx.error.empty(), c.accepted) << c.what;
            if (loaded && c.readBack) {
                EXPECT_EQ(c.codec->read(c.slot).toString(), c.readBack) << c.what << " (content)";
            }
        }
        // Without this second reset the -42 loaded from JSON would still be in the slot, and a
        // write that stored nothing would pass.
        slots = Slots{};
        const sk::Value before = c.codec->read(c.slot);
        const bool written = c.codec->write(c.slot, c.value);
        EXPECT_EQ(written, c.accepted) << c.what << " (set)";
        if (written && c.readBack) {
            EXPECT_EQ(c.codec->read(c.slot).toString(), c.readBack) << c.what << " (set)";
        } else if (!written) {
            // A refused write must not store part of the value: 3.5 cut to 3 would show here,
            // since the int slot read 0 before.
            EXPECT_EQ(c.codec->read(c.slot).toString(), before.toString()) << c.what << ": left as it was";
        }
    }
}

} // namespace

// Each group of engine types goes in once; asking again leaves the registry as it was and says so.
TEST(RegistryGroups, RegisteringAGroupAgainAddsNothingAndSaysSo) {
    sk::Registry r;
    sk::registerEngineTypes(r);
    // Counted after the engine types alone. The other groups are then expected to report
    // themselves as registered already, so that one call must have brought them in too.
    const std::size_t classes = r.all().size();
    const std::pair<const char*, std::function<void(sk::Registry&)>> groups[] = {
        {"the engine types", sk::registerEngineTypes},       {"the physics types", sk::registerPhysicsTypes},
        {"the tween types", sk::registerTweenTypes},         {"the sky types", sk::registerSkyTypes},
        {"the animation types", sk::registerAnimationTypes},
    };
    for (const auto& [what, add] : groups) {
        // Cleared for each group, so the message found below can only come from the call that
        // follows.
        sk::Log::clear();
        add(r);
        EXPECT_TRUE(sk::Log::contains(std::string(what) + " are registered already")) << what;
        EXPECT_EQ(r.all().size(), classes) << what;
    }
}
