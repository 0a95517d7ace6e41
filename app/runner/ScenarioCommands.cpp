// The commands of the scenario language, one handler each, and the steps they share (start a
// scene, call a method, set a field, the simulated ad network).
#include "ScenarioImpl.h"

#include "platform/ads/AdSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fs = std::filesystem;
using namespace scenario;
using sk::Value;
using Run = ScenarioRunner::Impl;

namespace {
namespace cmd {

// The command table fixes the count at four, so a[1] to a[4] exist. The quoted flag goes along
// with the value because literal takes it into account.
void pref(Run& r, const Line& l) {
    const auto& a = l.args;
    if (a[1] != "set") r.error("pref takes: pref set KEY int|float|text VALUE");
    const std::string& key = a[2];
    const std::string& type = a[3];
    const Value v = r.literal(a[4], l.quoted[4]);
    if (type == "int") {
        double d;
        // numberOf comes first, as d is unset until it succeeds. The range is tested before the
        // cast because converting an out-of-range double to int is undefined; 2147483647 passes,
        // while 2147483648 and 2.5 are refused.
        if (!numberOf(v, d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
            r.error("'" + a[4] + "' is not a 32-bit integer");
        r.rt().prefs().setInt(key, static_cast<int>(d));
    } else if (type == "float") {
        double d;
        if (!numberOf(v, d)) r.error("'" + a[4] + "' is not a number");
        r.rt().prefs().setFloat(key, static_cast<float>(d));
    } else if (type == "text" || type == "string") {
        // A value that literal did not read as text is stored in its toString form.
        r.rt().prefs().setString(key, v.kind == Value::Kind::Text ? v.text : v.toString());
    } else {
        r.error("pref type '" + type + "' is not int, float or text");
    }
}

void network(Run& r, const Line& l) {
    const auto& a = l.args;
    if (a[1] == "online") r.rt().app().internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork;
    else if (a[1] == "offline") r.rt().app().internetReachability = sk::NetworkReachability::NotReachable;
    else r.error("network takes online or offline");
}

void clock(Run& r, const Line& l) {
    const auto& a = l.args;
    const std::string& c = a[1];
    // A relative step is a sign, digits and a unit, so at least three characters. Anything else,
    // such as "+5", goes to parseIso and gets its error message.
    if (!c.empty() && (c[0] == '+' || c[0] == '-') && c.size() >= 3 &&
        (c.back() == 'h' || c.back() == 'm' || c.back() == 's' || c.back() == 'd')) {
        long long n = 0;
        // Refusing a negative n keeps out a second sign, as in "+-5h". The upper limit keeps the
        // product with 86400 at 8.64e12, well within long long.
        if (!parseLong(c.substr(1, c.size() - 2), n) || n < 0 || n > 100000000) r.error("bad clock step '" + c + "'");
        const long long unit = c.back() == 'd' ? 86400 : c.back() == 'h' ? 3600 : c.back() == 'm' ? 60 : 1;
        // "+2h" gives n = 2 and unit = 3600, so the clock moves by 7200 seconds; "-1d" gives
        // -86400.
        const long long by = (c[0] == '-' ? -1 : 1) * n * unit;
        // The resulting time is tested before the clock moves, so a refused step leaves it
        // unchanged.
        if (!clockInRange(secondsOf(r.rt().app().now()) + by))
            r.error("clock " + c + " leaves the years 1970 to 2200");
        r.rt().app().moveClock(std::chrono::seconds(by));
    } else {
        std::chrono::system_clock::time_point tp;
        if (!parseIso(c, tp))
            r.error("clock takes an ISO-8601 time from 1970 to 2200, +Nd, +Nh, +Nm or +Ns, not '" + c + "'");
        r.rt().app().setClock(tp);
    }
}

void device(Run& r, const Line& l) {
    const auto& a = l.args;
    if (a[1] == "model") {
        std::string m;
        // The words are joined with single spaces, so wider gaps between separate words in the
        // script are not kept.
        for (std::size_t i = 2; i < a.size(); ++i) m += (i > 2 ? " " : "") + a[i];
        r.rt().app().deviceModel = m;
    } else if (a[1] == "memory" && a.size() == 3) {
        long long mb = 0;
        // The upper limit is 1073741824, which still fits the int it is cast to.
        if (!parseLong(a[2], mb) || mb < 0 || mb > 1 << 30) r.error("device memory takes megabytes");
        r.rt().app().systemMemorySize = static_cast<int>(mb);
    } else if (a[1] == "sdk" && a.size() == 3) {
        long long n = 0;
        // Leaves the level empty, which is different from level 0.
        if (a[2] == "fail") r.rt().app().platformSdkLevel.reset();
        else if (parseLong(a[2], n) && n >= 0 && n < 100000) r.rt().app().platformSdkLevel = static_cast<int>(n);
        else r.error("device sdk takes a level or fail");
    } else {
        r.error("device takes model TEXT, memory MB, sdk N or sdk fail");
    }
}

void ads(Run& r, const Line& l) {
    const auto& a = l.args;
    r.adsSetting(a[1], a[2]);
}

void seed(Run& r, const Line& l) {
    const auto& a = l.args;
    long long n = 0;
    // A negative number would wrap in the unsigned cast: -1 would become 18446744073709551615.
    if (!parseLong(a[1], n) || n < 0) r.error("seed takes a whole number of 0 or more");
    r.rt().random().setSeed(static_cast<std::uint64_t>(n));
}

void fps(Run& r, const Line& l) {
    const auto& a = l.args;
    // The frame length stays the same for the whole of a started run, since frame and advance both
    // derive their step from fps.
    if (r.started) r.error("fps is set before start");
    double f = 0;
    // The lower limit keeps the step, 1 / fps, finite and no longer than a third of a second.
    if (!parseDouble(a[1], f) || f < 3 || f > 1000) r.error("fps takes a number from 3 to 1000");
    r.fps = static_cast<float>(f);
}

void start(Run& r, const Line& l) {
    const auto& a = l.args;
    // Without an argument the scene with build index 0 starts. It is passed as text because
    // Impl::start does the parsing.
    r.start(a.size() > 1 ? a[1] : "0");
}

void advance(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    double s = 0;
    if (!parseDouble(a[1], s) || s < 0 || s > kMaxAdvanceSeconds)
        r.error("advance takes seconds of game time, at most 86400 (a day)");
    const double scale = r.rt().time().timeScale;
    // A slower game needs more frames for the same game time. A full day at 60 fps is 5184000
    // frames at scale 1 and is accepted, but 10368000 at scale 0.5 and is refused. At scale 0 the
    // seconds count as real time, as in Impl::advance.
    const double frames = scale > 0.0 ? s * r.fps / scale : s * r.fps;
    if (frames > static_cast<double>(kMaxFrames))
        r.error("advance " + a[1] + " takes more than 10000000 frames at this time scale and fps");
    if (!r.dryRun) r.advance(s);
}

void frames(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    long long n = 0;
    if (!parseLong(a[1], n) || n < 0 || n > kMaxFrames) r.error("frames takes a count, at most 10000000");
    // The frame limit alone does not bound game time: 6000000 frames at 60 fps and scale 1 would
    // be 100000 seconds, more than the 86400 in a day.
    if (static_cast<double>(n) / r.fps * r.rt().time().timeScale > kMaxAdvanceSeconds)
        r.error("frames " + a[1] + " runs more than a day of game time");
    // dryRun is tested before frame is called, so a dry run checks the arguments and steps
    // nothing. A quit by the game makes frame return false and ends the loop.
    for (long long i = 0; i < n && !r.dryRun && r.frame(); ++i) {
    }
}

void timescale(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    double f = 0;
    // Below a thousandth a second of game time takes hours of frames; use 0 to stop time.
    if (!parseDouble(a[1], f) || f < 0 || f > 100 || (f > 0 && f < kMinTimeScale))
        r.error("timescale takes 0 or a number from 0.001 to 100");
    r.rt().time().timeScale = static_cast<float>(f);
}

void click(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    sk::SceneObject* o = r.target(a[1]);
    auto* b = o->getComponent<sk::Button>();
    // A target without a Button is a mistake in the script and throws. A button that refuses the
    // click reflects the state of the game, so it goes to failCheck below.
    if (!b) r.error("'" + a[1] + "' has no Button");
    if (!b->click())
        r.failCheck("click " + a[1] + ": the button is " +
                    (b->isActiveAndEnabled() ? "not interactable" : "not shown"));
}

void call(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    // nullopt keeps "no argument" apart from an empty text, and the quoted flag travels along
    // because Impl::call uses it to choose between methods of the same name.
    r.call(a[1], a.size() > 2 ? std::optional<std::pair<std::string, bool>>({a[2], l.quoted[2]}) : std::nullopt);
}

void set(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    r.set(a[1], a[2], l.quoted[2]);
}

void slider(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    sk::SceneObject* o = r.target(a[1]);
    auto* s = o->getComponent<sk::Slider>();
    if (!s) r.error("'" + a[1] + "' has no Slider");
    double v = 0;
    if (!numberOf(r.literal(a[2], l.quoted[2]), v)) r.error("slider takes a number");
    // Tested before setValue, so a hidden or disabled slider is left as it was and reported as a
    // failed check.
    if (!s->isActiveAndEnabled() || !s->interactable)
        r.failCheck("slider " + a[1] + ": the slider is " + (s->isActiveAndEnabled() ? "not interactable" : "not shown"));
    else
        s->setValue(static_cast<float>(v));
}

void hold(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    const std::string& c = a[1];
    if (c != "throttle" && c != "brake" && c != "steer" && c != "handbrake")
        r.error("hold takes throttle, brake, steer or handbrake");
    double v = 0;
    if (!parseDouble(a[2], v)) r.error("hold takes a number");
    // Steering has two directions, the other controls one. Out-of-range values are clamped instead
    // of refused: throttle 1.5 holds 1, steer -2 holds -1 and brake -1 holds 0.
    const double lo = c == "steer" ? -1.0 : 0.0;
    r.held[c] = static_cast<float>(std::clamp(v, lo, 1.0));
    // Applied at once, so the driving input is already up to date before the next frame runs.
    r.applyHeld();
}

void release(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    const std::string& c = a[1];
    // Only "all" lets go of the keys too; releasing a single control leaves keysDown alone.
    if (c == "all") {
        r.held.clear();
        r.keysDown.clear();
    }
    else if (c == "throttle" || c == "brake" || c == "steer" || c == "handbrake") r.held.erase(c);
    else r.error("release takes throttle, brake, steer, handbrake or all");
    r.applyHeld();
}

// A key or gamepad input held or let go, named as the settings screen shows it ("W", "Up",
// "Space", "Pad A"); it drives whatever the bindings give it.
void key(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    // The key stays in the map at full value until "key up" or "release all". The game sees the
    // change at the next frame, when frame hands the map to the input.
    if (a[1] == "down") r.keysDown[a[2]] = 1.f;
    else if (a[1] == "up") r.keysDown.erase(a[2]);
    else r.error("key takes down or up, then a key name");
}

void teleport(Run& r, const Line& l) {
    const auto& a = l.args;
    r.needStarted(a[0]);
    sk::SceneObject* o = r.target(a[1]);
    // teleportPlayer can be unset, so it is tested before the call. A false result gives the same
    // error.
    if (!r.rt().teleportPlayer || !r.rt().teleportPlayer(o->position(), o->rotation())) r.error("no player vehicle");
}

void expect(Run& r, const Line& l) {
    const auto& a = l.args;
    // Neither expect nor print calls needStarted, so a query before start is left to query to
    // accept or refuse.
    const Value got = r.query(a[1]);
    const std::string& op = a[2];
    if (op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=" && op != "contains")
        r.error("unknown comparison '" + op + "' (== != < <= > >= contains)");
    const Value want = r.literal(a[3], l.quoted[3]);
    if (r.compare(got, op, want)) ++r.passed;
    else r.failCheck("expect " + a[1] + " " + op + " " + shown(want) + ": got " + shown(got));
}

void print(Run& r, const Line& l) {
    const auto& a = l.args;
    const Value v = r.query(a[1]);
    r.stamp();
    r.out << "print " << a[1] << " = " << shown(v) << "\n";
}

void quit(Run& r, const Line&) {
    // runText tests the flag once this handler returns and skips the remaining commands. Those
    // lines were already parsed, so a misspelt command after quit still fails the script.
    r.stopped = true;
}

} // namespace cmd

// Each command with how many arguments it takes after its word.
constexpr Command kCommands[] = {
    // Set-up of the run.
    {"pref", 4, 4, cmd::pref},
    {"network", 1, 1, cmd::network},
    {"clock", 1, 1, cmd::clock},
    {"device", 2, 63, cmd::device},
    {"ads", 2, 2, cmd::ads},
    {"seed", 1, 1, cmd::seed},
    {"fps", 1, 1, cmd::fps},
    // The scene and time.
    {"start", 0, 1, cmd::start},
    {"advance", 1, 1, cmd::advance},
    {"frames", 1, 1, cmd::frames},
    {"timescale", 1, 1, cmd::timescale},
    // Acting on the game.
    {"click", 1, 1, cmd::click},
    {"call", 1, 2, cmd::call},
    {"set", 2, 2, cmd::set},
    {"slider", 2, 2, cmd::slider},
    {"hold", 2, 2, cmd::hold},
    {"release", 1, 1, cmd::release},
    {"key", 2, 2, cmd::key},
    {"teleport", 1, 1, cmd::teleport},
    // Checks and output.
    {"expect", 3, 3, cmd::expect},
    {"print", 1, 1, cmd::print},
    {"quit", 0, 0, cmd::quit},
};

} // namespace

// The pointer leads into a constant table that lives as long as the program, so runText can keep
// it beside the parsed line.
const Command* scenario::findCommand(std::string_view name) {
    for (const Command& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

// --- steps the commands share --------------------------------------------------------------------

void ScenarioRunner::Impl::needStarted(const std::string& cmd) {
    if (!started) error("'" + cmd + "' needs a started scene (put it after start)");
}

void ScenarioRunner::Impl::start(const std::string& scene) {
    long long index = 0;
    std::string err;
    bool ok;
    loadError.clear();
    if (parseLong(scene, index)) {
        // Tested ahead of the dry-run exit, so a dry run refuses a bad index as well.
        if (index < 0 || index > 1000) error("start takes a build index or a scene file");
        if (dryRun) {
            started = true;
            return;
        }
        ok = rt().loadSceneNow(static_cast<int>(index), &err);
    } else if (dryRun) {
        ok = true;
    } else {
        fs::path p = scene;
        std::error_code ec;
        // The path as written wins, then the same path under the script's folder. If neither
        // exists, p stays as written and the load is tried with it. Passing ec keeps exists from
        // throwing.
        if (!fs::exists(p, ec) && !scriptDir.empty() && fs::exists(scriptDir / p, ec)) p = scriptDir / p;
        sk::ContentLoader& loader = setup.content();
        ok = rt().loadSceneNow([&loader, p](sk::Scene& s, std::string& e) { return loader.loadSceneFile(p, s, e); },
                               -1, &err);
    }
    // A failure during the load is already in err. Anything the listener stored as well would make
    // the next frame throw over it.
    loadError.clear();
    if (!ok) error("scene could not be loaded: " + err);
    started = true;
}

void ScenarioRunner::Impl::call(const std::string& what, const std::optional<std::pair<std::string, bool>>& arg) {
    // Splits at the first dot: "Car.reset" gives class "Car" and method "reset".
    const auto dot = what.find('.');
    if (dot == std::string::npos) error("call takes Class.method");
    const std::string cls = what.substr(0, dot), name = what.substr(dot + 1);
    const sk::TypeInfo* t = rt().registry().find(cls);
    if (!t || t->category != sk::TypeInfo::Category::Component) error("unknown class '" + cls + "'");
    // Found by name alone, this is the fallback when no method of that name matches the kind of
    // argument given.
    const sk::MethodInfo* m = t->method(name);
    if (!m) error(cls + " has no registered method '" + name + "'");
    if (arg) {
        // Methods sharing a name differ in their argument: a number picks the numeric one,
        // true/false the boolean one, anything else the component (a TARGET) or text one.
        const Value v = literal(arg->first, arg->second);
        double d = 0;
        // The kinds are tried in order: 5 looks for an Int method, then a Float one; a quoted "5"
        // looks for Object, then Text. If none fits, m stays as it was and the switch below
        // converts the argument or reports it.
        const std::vector<sk::ArgKind> order =
            v.kind == Value::Kind::Bool ? std::vector{sk::ArgKind::Bool}
            : numberOf(v, d) && !arg->second ? std::vector{sk::ArgKind::Int, sk::ArgKind::Float}
                                             : std::vector{sk::ArgKind::Object, sk::ArgKind::Text};
        for (sk::ArgKind k : order)
            if (const sk::MethodInfo* fit = t->method(name, k)) {
                m = fit;
                break;
            }
    }
    // Looked up after the names are checked, so a misspelt class or method is reported even when
    // no instance exists.
    sk::Component* inst = currentInstance(*t);
    if (!inst) error("no current " + cls);
    sk::CallArg callArg;
    if (m->arg != sk::ArgKind::None) {
        if (!arg) error(what + " takes an argument");
        const Value v = literal(arg->first, arg->second);
        double d = 0;
        switch (m->arg) {
        case sk::ArgKind::Int:
            // Whole numbers from -2147483647 to 2147483647 pass, and the test comes before the
            // cast to int.
            if (!numberOf(v, d) || d != std::floor(d) || std::fabs(d) > 2147483647.0) error(what + " takes an integer");
            callArg = static_cast<int>(d);
            break;
        case sk::ArgKind::Float:
            if (!numberOf(v, d)) error(what + " takes a number");
            callArg = static_cast<float>(d);
            break;
        case sk::ArgKind::Bool:
            if (v.kind == Value::Kind::Bool) callArg = v.boolean;
            else if (numberOf(v, d)) callArg = d != 0.0;
            else error(what + " takes true or false");
            break;
        case sk::ArgKind::Object: {
            // A component argument is named by a TARGET: the first such component on it.
            const sk::TypeInfo* argType = rt().registry().find(m->argClass);
            sk::SceneObject* o = target(arg->first);
            sk::Component* found = nullptr;
            // fromComponent serves as the class test, a non-null result being a match. Once found
            // is set the remaining components are passed over, so the first match wins.
            for (const auto& c : o->components())
                if (!found && argType && argType->fromComponent && argType->fromComponent(c.get())) found = c.get();
            if (!found) error("'" + arg->first + "' has no " + (argType ? argType->name : std::string("such component")));
            callArg = sk::refTo(found);
            break;
        }
        default: callArg = v.kind == Value::Kind::Text ? v.text : v.toString(); break;
        }
    } else if (arg) {
        error(what + " takes no argument");
    }
    m->call(inst, callArg);
}

void ScenarioRunner::Impl::set(const std::string& refText, const std::string& tok, bool quoted) {
    Nav n = ref(refText);
    // Only a reference that ends at a stored field has both a slot and a codec; one that merely
    // yields a value cannot be written.
    if (!n.slot || !n.codec) error("'" + refText + "' is not a field that can be set");
    Value v = literal(tok, quoted);
    // write returns false when the codec does not take the value, which leaves room for the
    // attempts below.
    if (n.codec->write(n.slot, v)) return;
    // An object or component field takes a target.
    if (v.kind == Value::Kind::Text && !v.text.empty() && (v.text.front() == '/' || v.text.rfind("tag:", 0) == 0 || !quoted)) {
        // Reached for text that starts with "/" or "tag:" and for any other unquoted text. Other
        // quoted text is meant literally and goes straight to the error.
        sk::SceneObject* o = target(v.text);
        // The object itself is offered first, then its components in order until the codec accepts
        // one, so the type of the field decides what the target stands for.
        if (n.codec->write(n.slot, sk::codec::objectValue(sk::refTo(o)))) return;
        for (const auto& c : o->components())
            if (n.codec->write(n.slot, sk::codec::componentValue(sk::Ref<sk::Component>(c)))) return;
    }
    error("cannot set '" + refText + "' to " + shown(v) + " (it takes " + n.codec->describe(rt().registry()) + ")");
}

void ScenarioRunner::Impl::adsSetting(const std::string& what, const std::string& v) {
    // A reference into the network's own settings, so each value stays in force until another ads
    // command changes it.
    auto& net = sk::ads::AdNetwork::of(rt()).settings;
    double d = 0;
    if (what == "fill") {
        if (!parseDouble(v, d) || d < 0 || d > 1) error("ads fill takes a rate from 0 to 1");
        net.fillRate = d;
    } else if (what == "latency") {
        if (!parseDouble(v, d) || d < 0 || d > 3600) error("ads latency takes seconds from 0 to 3600");
        net.latency = d;
    } else if (what == "reward") {
        if (v == "earn") net.rewardEarned = true;
        else if (v == "skip") net.rewardEarned = false;
        else error("ads reward takes earn or skip");
    } else if (what == "init") {
        if (v == "ok") net.initCompletes = true;
        else if (v == "never") net.initCompletes = false;
        else error("ads init takes ok or never");
    } else {
        error("ads takes fill RATE, latency SECONDS, reward earn|skip or init ok|never");
    }
}
