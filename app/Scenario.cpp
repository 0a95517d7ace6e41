/*
 * Runs a text script of commands against a game runtime and prints a timeline of what happened, a
 * pass and fail count and an exit code. The whole text is split into words and checked against the
 * command table first; then listeners are attached and the lines run in order through one
 * dispatcher. Commands set state, step frames at a fixed rate, or read values through a small
 * query language whose Class.field paths are resolved by the type registry. A script error is
 * thrown as an exception and ends the run, while a failed check is printed and counted and the
 * script goes on.
 */
#include "Scenario.h"

#include "Launch.h"
#include "platform/ads/AdSdk.h"
#include "platform/analytics/AppAnalytics.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <typeindex>

namespace fs = std::filesystem;
using sk::Value;

namespace {

// A script error: the run stops with exit code 2.
struct ScriptError {
    // Printed after the script's name and line number, so it need not name the line itself.
    std::string reason;
};

// args[0] is the command word. args and quoted grow together, so quoted[n] describes args[n];
// number counts from 1 and includes blank and comment lines.
struct Line {
    int number = 0;
    std::vector<std::string> args;
    std::vector<bool> quoted;
};

// Splits a line at spaces; "double quotes" hold text with spaces (\" and \\ inside them), also
// inside a word (log:"two words"). A word that is one quoted text is marked as quoted.
bool tokenize(const std::string& text, Line& line, std::string& error) {
    std::size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < text.size()) {
        while (i < text.size() && space(text[i])) ++i;
        if (i >= text.size()) break;
        std::string tok;
        // These three decide the quoted mark. "a b" is one quoted part and gets it; log:"two
        // words" also has plain characters and "a""b" has two parts, so neither does.
        const bool startsQuoted = text[i] == '"';
        int quotedParts = 0;
        bool plainParts = false;
        while (i < text.size() && !space(text[i])) {
            if (text[i] != '"') {
                tok += text[i++];
                plainParts = true;
                continue;
            }
            ++i;
            ++quotedParts;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    tok += text[i + 1];
                    i += 2;
                } else if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    tok += text[i++];
                }
            }
            // The text ended inside a quoted part. Words split off so far stay in line, so the
            // caller has to drop it on false.
            if (!closed) {
                error = "unclosed \"";
                return false;
            }
        }
        // Pushed even when tok is empty, so "" counts as a word and can be passed as an empty
        // text.
        line.args.push_back(std::move(tok));
        // literal() relies on this mark to take "5" or "true" as text instead of as a number or a
        // boolean.
        line.quoted.push_back(startsQuoted && quotedParts == 1 && !plainParts);
    }
    return true;
}

// Reads the whole text as one finite number: "5s" fails because characters are left over, and inf
// or nan fail the last test. out may have been written even when the result is false, so use it on
// true only.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Whole numbers only: "3.0" stops at the dot and fails, which lets literal() go on to parseDouble.
// A number too large for long long fails as well.
bool parseLong(const std::string& s, long long& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// Whether a value reads as a number (numbers, booleans, and texts that hold one).
bool numberOf(const Value& v, double& out) {
    if (v.isNumeric()) {
        out = v.asNumber();
        return true;
    }
    // This is why a quoted "5" still compares as a number in compare(), although literal()
    // returned it as text.
    if (v.kind == Value::Kind::Text) return parseDouble(v.text, out);
    return false;
}

// Texts are shown in quotes, so that a message can tell the text "5" from the number 5.
std::string shown(const Value& v) {
    if (v.kind == Value::Kind::Text) return "\"" + v.text + "\"";
    return v.toString();
}

// The device clock a scenario may set: from 1970 through 2200 (seconds since 1970, UTC).
constexpr long long kClockLast = 7289654400LL; // 2201-01-01T00:00:00Z
// The upper bound is exclusive: the last second allowed is the one before 2201 begins.
bool clockInRange(long long secs) { return secs >= 0 && secs < kClockLast; }

// Limits of one advance or frames command: a day of game time and ten million frames.
constexpr double kMaxAdvanceSeconds = 86400.0;
constexpr long long kMaxFrames = 10000000;
constexpr double kMinTimeScale = 0.001;

// YYYY-MM-DD[THH:MM[:SS[.fff]]][Z|+HH:MM|-HH:MM]; no offset means UTC.
bool parseIso(const std::string& s, std::chrono::system_clock::time_point& out) {
    // Reads n decimal digits at a position and checks the bounds itself, so callers may point it
    // past the end. v may hold a partial number when it returns false.
    auto digits = [&](std::size_t at, std::size_t n, int& v) {
        if (at + n > s.size()) return false;
        v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    // The length test comes before s[4] and s[7] are read, so a short text is refused without
    // reading past its end.
    if (!digits(0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    std::size_t i = 10;
    long long micros = 0;
    if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
        // With i at the T, the hour is at i+1, the colon at i+3 and the minute at i+4, so T08:30
        // uses six characters. Minutes are required once a time is given; seconds are optional.
        if (!digits(i + 1, 2, h) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(i + 4, 2, mi)) return false;
        i += 6;
        if (i < s.size() && s[i] == ':') {
            if (!digits(i + 1, 2, sec)) return false;
            i += 3;
            if (i < s.size() && s[i] == '.') {
                ++i;
                // The first fraction digit is worth 100000 microseconds and each later one a tenth
                // of that: .25 gives 200000 + 50000 = 250000. After six digits scale is 0, so
                // further digits are read but add nothing.
                long long scale = 100000;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                    micros += (s[i] - '0') * scale;
                    scale /= 10;
                    ++i;
                }
            }
        }
        // Second 60 is let through for leap seconds; the sum below carries it into the next
        // minute.
        if (h > 23 || mi > 59 || sec > 60) return false;
    }
    long long offset = 0;
    // Whatever follows the date or time has to be exactly a Z or one offset that ends the text;
    // other leftovers make the parse fail.
    if (i < s.size()) {
        if (s[i] == 'Z' && i + 1 == s.size()) {
            ++i;
        } else if (s[i] == '+' || s[i] == '-') {
            int oh, om;
            if (!digits(i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(i + 4, 2, om) ||
                i + 6 != s.size())
                return false;
            // Local time at a positive offset is ahead of UTC, so the offset is subtracted below:
            // 10:00+02:00 gives 7200 and ends up as 08:00 UTC.
            offset = (s[i] == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
            i += 6;
        } else {
            return false;
        }
    }
    // A day past the month's end runs on into the next month, as the calendar types define it.
    const std::chrono::sys_days day{std::chrono::year(y) / std::chrono::month(static_cast<unsigned>(mo)) /
                                    std::chrono::day(static_cast<unsigned>(d))};
    const long long secs = day.time_since_epoch().count() * 86400LL + h * 3600LL + mi * 60LL + sec - offset;
    // The range is tested after the offset is applied: 1970-01-01T00:00+01:00 comes to -3600 and
    // is refused.
    if (!clockInRange(secs)) return false;
    out = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(secs) + std::chrono::microseconds(micros)));
    return true;
}

// Drops the fraction of a second, which is enough for the range test of a clock step.
long long secondsOf(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// One step of a REF after its class: ".field" or "[index]".
struct Step {
    // Tells which of the other two members counts: at when true, name when false.
    bool index = false;
    std::string name;
    std::size_t at = 0;
};

bool identChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits a REF into its class and steps: Car.wheels[2].grip gives Car, then wheels, index 2 and
// grip. It appends to cls and steps, so both must be empty on entry, and they may be partly filled
// when it returns false.
bool parseRef(const std::string& ref, std::string& cls, std::vector<Step>& steps) {
    std::size_t i = 0;
    while (i < ref.size() && identChar(ref[i])) cls += ref[i++];
    if (cls.empty()) return false;
    while (i < ref.size()) {
        if (ref[i] == '.') {
            Step s;
            ++i;
            while (i < ref.size() && identChar(ref[i])) s.name += ref[i++];
            if (s.name.empty()) return false;
            steps.push_back(s);
        } else if (ref[i] == '[') {
            Step s;
            s.index = true;
            ++i;
            std::string n;
            while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') n += ref[i++];
            // At most nine digits, so stoul cannot overflow or throw on what it is given.
            if (n.empty() || n.size() > 9 || i >= ref.size() || ref[i] != ']') return false;
            ++i;
            s.at = static_cast<std::size_t>(std::stoul(n));
            steps.push_back(s);
        } else {
            return false;
        }
    }
    // A class alone, or a class followed directly by an index, is refused. ref() depends on this
    // when it takes the first step as a field name.
    return !steps.empty() && !steps.front().index;
}

// runText checks the word count against this table before any line runs, so run() may index a[1]
// up to the minimum without testing the size. Commands whose maximum is larger, such as start and
// call, test a.size() for the rest. A new command needs an entry here and a branch in run().
const std::map<std::string, std::pair<int, int>>& commandArity() {
    // Words per command, the command included: {min, max}.
    static const std::map<std::string, std::pair<int, int>> table = {
        {"pref", {5, 5}},    {"network", {2, 2}}, {"clock", {2, 2}},    {"device", {3, 64}},  {"fps", {2, 2}},
        {"start", {1, 2}},   {"advance", {2, 2}}, {"frames", {2, 2}},   {"timescale", {2, 2}}, {"click", {2, 2}},
        {"call", {2, 3}},    {"set", {3, 3}},     {"slider", {3, 3}},   {"hold", {3, 3}},     {"release", {2, 2}},
        {"teleport", {2, 2}}, {"expect", {4, 4}}, {"print", {2, 2}},    {"quit", {1, 1}},
        {"ads", {3, 3}},     {"seed", {2, 2}},
    };
    return table;
}

} // namespace

// --- the runner ----------------------------------------------------------------------------------

struct ScenarioRunner::Impl {
    // Held by reference like out, so both must outlive the runner.
    GameSetup& setup;
    std::ostream& out;
    std::string file;
    fs::path scriptDir;
    // The line being read or run; failCheck and the final error message take their position from
    // it.
    int lineNo = 0;
    // Set by start, also in a dry run. needStarted and query() refuse most work until then.
    bool started = false;
    // Frames per second of the simulated run; each frame is given 1/fps seconds, however long it
    // really takes.
    float fps = 60.f;
    // Counts expect commands that held. failed also counts clicks and slider moves that the widget
    // would not take.
    int passed = 0;
    int failed = 0;
    // Control values set by hold, kept until release and copied into the driving input before each
    // frame.
    std::map<std::string, float> held;
    // Filled by the load-failed callback while a frame runs and turned into a script error by
    // frame() afterwards.
    std::string loadError;
    // Set by the quit command or when the game asks to quit. It ends the script without an error,
    // and the exit code still depends on the failed checks.
    bool stopped = false;
    std::map<std::string, int> opened; // links the game opened, by address
    bool dryRun = false;                // checks every command but runs no frame and loads no scene

    Impl(GameSetup& s, std::ostream& o) : setup(s), out(o) {}

    sk::Runtime& rt() { return setup.runtime(); }

    // Starts a timeline line with the runtime's time, right-aligned to eight characters with three
    // decimals: 1.5 is written as [   1.500].
    void stamp() {
        char buf[32];
        std::snprintf(buf, sizeof buf, "[%8.3f] ", rt().time().time);
        out << buf;
    }

    // Never returns, so functions with a result can end in a call to it. runText catches what it
    // throws.
    [[noreturn]] void error(const std::string& reason) { throw ScriptError{reason}; }

    // Connects the runtime's callbacks to the timeline. The lambdas capture this, so unlisten()
    // has to run before the runner goes away.
    void listen() {
        setup.onSaveNotice([this](const std::string& notice) {
            stamp();
            out << "notice " << notice << "\n";
        });
        rt().prefs().setWriteListener([this](const std::string& key, const std::string& type, const std::string& value) {
            stamp();
            out << "pref " << key << " = " << value << " (" << type << ")\n";
        });
        rt().onSceneLoaded = [this](int index, const std::string& name) {
            stamp();
            out << "scene " << index << " \"" << name << "\" loaded\n";
        };
        // Stored instead of raised here, so that no exception is thrown from inside the engine's
        // callback.
        rt().onSceneLoadFailed = [this](const std::string& err) { loadError = err; };
        sk::EngineAnalytics::of(rt()).onRecorded = [this](const sk::RecordedEvent& e) {
            stamp();
            out << "event " << e.name << "\n";
        };
        sk::AppAnalytics::of(rt()).onRecorded = [this](const sk::RecordedEvent& e) {
            stamp();
            out << "appevent " << e.name << "\n";
        };
        // A scenario never starts a browser: a link the game opens goes on the timeline.
        rt().app().launcher = [this](const std::vector<std::string>& argv) {
            // The link is taken to be the last word of the command line; an empty command line is
            // recorded under an empty address.
            const std::string link = argv.empty() ? std::string() : argv.back();
            // The count behind the opened: query.
            ++opened[link];
            stamp();
            out << "open " << link << "\n";
            return true;
        };
    }

    // Undoes listen(). It needs nothing from it, so it may also run when listen() was never
    // reached.
    void unlisten() {
        setup.onSaveNotice(nullptr);
        rt().prefs().setWriteListener(nullptr);
        rt().onSceneLoaded = nullptr;
        rt().onSceneLoadFailed = nullptr;
        sk::EngineAnalytics::of(rt()).onRecorded = nullptr;
        sk::AppAnalytics::of(rt()).onRecorded = nullptr;
        // A stub takes the launcher's place instead of null, so a link opened after the run still
        // starts no browser.
        rt().app().launcher = [](const std::vector<std::string>&) { return true; };
    }

    // --- frames ------------------------------------------------------------------------------

    void applyHeld() {
        auto& d = rt().input().driving;
        // Reset first, so that a control missing from held goes back to its default; without this
        // a released throttle would keep its last value.
        d = sk::DrivingInput{};
        for (const auto& [control, v] : held) {
            if (control == "throttle") d.throttle = v;
            else if (control == "brake") d.brake = v;
            else if (control == "steer") d.steer = v;
            else if (control == "handbrake") d.handbrake = v;
        }
    }

    // One frame; false when the run has to stop (a scene failed to load, the game quit).
    bool frame() {
        // Repeated on each frame, so held values replace whatever was written to the driving input
        // since the last one.
        applyHeld();
        // The analytics start-up finishes on a worker thread; settle it so every run is alike.
        sk::AppAnalytics::of(rt()).waitForChecks();
        // The step is fixed and independent of real time, which makes two runs of one script take
        // the same steps.
        rt().frame(1.f / fps);
        if (!loadError.empty()) {
            // Copied and cleared before error(), because nothing after the throw would run and a
            // stale text would fail a later frame.
            const std::string err = loadError;
            loadError.clear();
            error("scene could not be loaded: " + err);
        }
        // Returning false ends the loop in advance or frames, and stopped then ends the script
        // loop in runText.
        if (rt().app().quitRequested()) {
            stamp();
            out << "quit by the game\n";
            stopped = true;
            return false;
        }
        return true;
    }

    // Runs frames until the game time has grown by the given seconds. The time scale is read once
    // at the start; if the game changes it on the way, the loop below still goes by the clock,
    // within its cap.
    void advance(double seconds) {
        const float scale = rt().time().timeScale;
        // Game time per frame: at 60 fps and a time scale of 2 each frame covers 1/30 of a second.
        const double step = static_cast<double>(1.f / fps) * scale;
        if (scale <= 0.f) {
            // Game time stands still: run the frames that much real time takes.
            const long long n = std::llround(seconds * fps);
            for (long long i = 0; i < n && frame(); ++i) {
            }
            return;
        }
        const double target = rt().time().time + seconds;
        // The expected number of frames plus two. It ends the loop even if the game sets its time
        // scale to 0 on the way and the target is never reached.
        const long long cap = std::llround(seconds / step) + 2;
        // Stops within half a step of the target, so rounding in the summed time cannot cost an
        // extra frame. For one second at 60 fps, frame 59 leaves the time near 0.983, below the
        // limit of 0.992, and frame 60 ends the loop near 1.0.
        for (long long i = 0; i < cap && rt().time().time < target - 0.5 * step; ++i)
            if (!frame()) return;
    }

    // --- values ------------------------------------------------------------------------------

    Value literal(const std::string& tok, bool quoted) {
        // Tested first, so a quoted word stays text whatever it looks like, even "{time}" or
        // "null".
        if (quoted) return Value::of(tok);
        // A word in braces is replaced by the present value of the query inside: {time} gives the
        // current time. Errors in that query end the script.
        if (tok.size() >= 2 && tok.front() == '{' && tok.back() == '}') return query(tok.substr(1, tok.size() - 2));
        if (tok == "true") return Value::of(true);
        if (tok == "false") return Value::of(false);
        if (tok == "null") return {};
        long long i = 0;
        // Whole numbers are tried before fractions, so 5 becomes an integer value and 5.0 a
        // floating one.
        if (parseLong(tok, i)) return Value::of(i);
        double d = 0;
        if (parseDouble(tok, d)) return Value::of(d);
        // An unquoted word that fits nothing else is text. set() may later read such a word as a
        // target.
        return Value::of(tok);
    }

    // The two queries that need no loaded scene. rfind with position 0 looks at the start of the
    // text only, so it is a prefix test.
    static bool savedKeyQuery(const std::string& q) { return q.rfind("pref:", 0) == 0 || q.rfind("haspref:", 0) == 0; }

    // Looks the key up in the entry list to learn its stored type, then reads it with the getter
    // of that type; a type other than int or float is read as a string.
    Value prefValue(const std::string& key) {
        for (const auto& e : rt().prefs().entries())
            if (e.key == key) {
                if (e.typeName == "int") return Value::of(static_cast<long long>(rt().prefs().getInt(key)));
                if (e.typeName == "float") return Value::of(static_cast<double>(rt().prefs().getFloat(key)));
                return Value::of(rt().prefs().getString(key));
            }
        // A missing key is not an error, so a script can expect pref:KEY == absent. Use haspref:
        // to tell it from a stored text that says absent.
        return Value::of(std::string("absent"));
    }

    // Turns the text of a query into a value: fixed names and prefixes are tried first, and
    // anything else has to be a REF.
    Value query(const std::string& q) {
        if (!started && !savedKeyQuery(q)) error("only saved keys (pref:, haspref:) can be read before start");
        // Gives the rest of the query behind a prefix, or nothing if it does not match: for
        // pref:coins and the prefix pref: it gives coins.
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
            // Lenient, so a REF that is null now reads as not active. A path or tag that finds
            // nothing is still an error.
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
        // contains is asked first because operator[] on the map would add an entry for a link that
        // was never opened.
        if (auto u = after("opened:")) return Value::of(static_cast<long long>(opened.contains(*u) ? opened[*u] : 0));
        if (auto c = after("played:")) return Value::of(static_cast<long long>(rt().audio().playedCount(*c)));
        if (q == "audiopaused") return Value::of(rt().audio().listenerPaused);
        if (auto m = after("mixer:")) {
            float db = 0.f;
            if (!rt().audio().mixer()->getFloat(*m, db)) error("the mixer has no exposed parameter '" + *m + "'");
            return Value::of(static_cast<double>(db));
        }
        // A misspelt query ends up here as well, which is why the error in ref() speaks of a query
        // or REF.
        return ref(q).value;
    }

    // --- references --------------------------------------------------------------------------

    struct Nav {
        // The place a REF leads to: its value and, if it is a registered field, the address and
        // codec to write it with. slot stays null for values built on the spot, such as an
        // object's name, a list's length or a whole list element, and set() refuses those.
        Value value;
        void* slot = nullptr;
        const sk::FieldCodec* codec = nullptr;
    };

    // The class's current instance: its static `instance` (or `Instance`) when it has one,
    // else the first live component of the class in scene order.
    sk::Component* currentInstance(const sk::TypeInfo& t) {
        // Both spellings are tried, lower case first.
        const sk::StaticInfo* s = t.staticField("instance");
        if (!s) s = t.staticField("Instance");
        if (s) {
            // Once a class has such a static, it decides alone: if it holds no component the
            // result is null, and the scene is not searched.
            const Value v = s->codec->read(s->address);
            return v.kind == Value::Kind::Component ? v.component.get() : nullptr;
        }
        if (!t.fromComponent) return nullptr;
        // A depth-first search with its own stack. Roots and children are pushed in reverse, so
        // the first one is popped first: with roots A and B the order is A, A's children, then B.
        std::vector<sk::SceneObject*> stack;
        const auto& roots = rt().scene().roots();
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            sk::SceneObject* o = stack.back();
            stack.pop_back();
            // Skips the object with everything below it, as its children are never pushed.
            // Inactive objects are not skipped.
            if (o->isDestroyed()) continue;
            for (const auto& c : o->components())
                if (!c->isDestroyed() && t.fromComponent(c.get())) return c.get();
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
        }
        return nullptr;
    }

    // Takes one .name step from a value and chooses by its kind: component, record, object or
    // list. where is the path so far and serves the error messages only.
    Nav fieldOf(const Value& v, const std::string& name, const std::string& where) {
        Nav n;
        const sk::Registry& reg = rt().registry();
        if (v.kind == Value::Kind::Component) {
            sk::Component* c = v.component.get();
            // Looked up by the runtime class of the component, not by the class named in the REF,
            // so fields registered for the actual class can be reached.
            const sk::TypeInfo* t = reg.find(std::type_index(typeid(*c)));
            if (!t) error("'" + where + "' is a component of an unregistered class");
            if (const sk::FieldInfo* f = t->field(name)) {
                n.slot = f->address(t->fromComponent(c));
                n.codec = f->codec;
            } else if (const sk::StaticInfo* s = t->staticField(name)) {
                // A static is taken only when the class has no ordinary field of that name; ref()
                // asks in the opposite order for the first step.
                n.slot = s->address;
                n.codec = s->codec;
            } else {
                error(t->name + " has no registered field '" + name + "'");
            }
            n.value = rt().registry().named(n.codec->read(n.slot));
            return n;
        }
        if (v.kind == Value::Kind::Record) {
            // A record without a known type cannot be looked into and falls into the same error as
            // an unknown field.
            const sk::FieldInfo* f = v.recordType ? v.recordType->field(name) : nullptr;
            if (!f) error((v.recordType ? v.recordType->name : std::string("the record")) + " has no field '" + name + "'");
            n.slot = f->address(v.address);
            n.codec = f->codec;
            n.value = rt().registry().named(n.codec->read(n.slot));
            return n;
        }
        if (v.kind == Value::Kind::Object) {
            // These values are made here without a slot, so a script can read them but not set
            // them. The fixed names are tested before component classes.
            sk::SceneObject* o = v.object.get();
            if (name == "name") n.value = Value::of(o->name);
            else if (name == "tag") n.value = Value::of(o->tag);
            else if (name == "activeSelf") n.value = Value::of(o->activeSelf());
            else if (name == "activeInHierarchy") n.value = Value::of(o->activeInHierarchy());
            else if (name == "position") {
                // The vector member has four components; vectorSize says that three count, and the
                // fourth is filled with 0.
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
        // For a list value, integer holds the number of elements.
        if (v.kind == Value::Kind::List && name == "length") {
            n.value = Value::of(static_cast<long long>(v.integer));
            return n;
        }
        if (v.kind == Value::Kind::Empty) error("'" + where + "' is null");
        error("'" + where + "' has no fields");
    }

    // Resolves a full REF: the first step through the class and its current instance, and each
    // further step from the value reached so far.
    Nav ref(const std::string& text) {
        std::string cls;
        std::vector<Step> steps;
        if (!parseRef(text, cls, steps)) error("unknown query or REF '" + text + "'");
        const sk::TypeInfo* t = rt().registry().find(cls);
        if (!t) error("unknown REF '" + text + "': no class " + cls);
        Nav n;
        std::string where = cls;
        const Step& first = steps.front();
        // Statics come first because they need no instance, so they can be read while no component
        // of the class exists.
        if (const sk::StaticInfo* s = t->staticField(first.name)) {
            n.slot = s->address;
            n.codec = s->codec;
            n.value = rt().registry().named(n.codec->read(n.slot));
        } else {
            // Checked before the instance is looked for, so a misspelt field is reported as such
            // and not as a missing instance.
            if (!t->field(first.name)) error("unknown REF '" + text + "': " + cls + " has no field '" + first.name + "'");
            // Other categories have no current instance, so just their statics can start a REF.
            sk::Component* inst = t->category == sk::TypeInfo::Category::Component ? currentInstance(*t) : nullptr;
            if (!inst) error("no current " + cls + " for '" + text + "'");
            n = fieldOf(sk::codec::componentValue(sk::refTo(inst)), first.name, where);
        }
        where += "." + first.name;
        for (std::size_t i = 1; i < steps.size(); ++i) {
            const Step& s = steps[i];
            if (s.index) {
                if (n.value.kind != Value::Kind::List) error("'" + where + "' is not a list");
                // An index equal to the size is already refused: a list of 3 offers [0] to [2].
                if (s.at >= n.value.listCodec->size(n.value.address))
                    error("'" + where + "' has " + std::to_string(n.value.integer) + " elements, no [" +
                          std::to_string(s.at) + "]");
                // A fresh Nav, so the slot of the list is not carried over to its element. A field
                // step after it gets a slot of its own again.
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

    // An object path, tag:TAG, or a REF that yields an object or a component. With `lenient`, a
    // REF that is empty now (a destroyed object) gives nullptr.
    sk::SceneObject* target(const std::string& t, bool lenient = false) {
        // A leading slash marks a path and tag: a tag; everything else is resolved as a REF.
        // Neither of the first two heeds lenient.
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
        // A component stands for the object it sits on, so click or text: can be given a REF to
        // any component there.
        if (v.kind == Value::Kind::Component) return v.component->objectPtr();
        if (v.kind == Value::Kind::Empty) {
            if (lenient) return nullptr;
            error("target '" + t + "' is null");
        }
        error("target '" + t + "' is not an object");
    }

    // --- checks ------------------------------------------------------------------------------

    bool compare(const Value& a, const std::string& op, const Value& b) {
        double x = 0, y = 0;
        // Works on the text forms and comes before the numeric branch, so numbers are searched as
        // text too.
        if (op == "contains") return a.toString().find(b.toString()) != std::string::npos;
        if (numberOf(a, x) && numberOf(b, y)) {
            // Equal within 1e-5, or within that share of the larger value once it exceeds 1: near
            // 1000 the margin is about 0.01. This lets a stored float match the decimal typed in
            // the script.
            const bool eq = std::fabs(x - y) <= 1e-5 * std::max({1.0, std::fabs(x), std::fabs(y)});
            if (op == "==") return eq;
            if (op == "!=") return !eq;
            // Values within the margin are neither less nor greater, so exactly one of <, == and >
            // holds for two numbers.
            if (op == "<") return x < y && !eq;
            if (op == "<=") return x < y || eq;
            if (op == ">") return x > y && !eq;
            if (op == ">=") return x > y || eq;
        }
        if (op == "==") return a.toString() == b.toString();
        if (op == "!=") return a.toString() != b.toString();
        // Reached for an ordering of values that are not both numbers. It is an error in the
        // script, not a failed check, so the run ends.
        error("'" + op + "' compares numbers; " + shown(a) + " and " + shown(b) + " are not both numbers");
    }

    // Records a failure without throwing: the script goes on, and runText returns 1 at the end if
    // nothing worse happened.
    void failCheck(const std::string& what) {
        ++failed;
        stamp();
        out << "FAIL " << file << ":" << lineNo << ": " << what << "\n";
    }

    // --- commands ----------------------------------------------------------------------------

    // The simulated ad network: fill rate, latency, how the viewer ends rewarded videos, and
    // whether initialisation ever answers.
    void adsSetting(const std::string& what, const std::string& v) {
        // A reference, so the assignments below change the network's own settings. In each case
        // the value is checked before it is stored.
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

    void needStarted(const std::string& cmd) {
        if (!started) error("'" + cmd + "' needs a started scene (put it after start)");
    }

    // Carries out one line. The command is known and its word count is within the table's limits
    // by now, so the branches check the meaning of the words, not their presence.
    void run(const Line& l) {
        const auto& a = l.args;
        const std::string& cmd = a[0];
        if (cmd == "pref") {
            if (a[1] != "set") error("pref takes: pref set KEY int|float|text VALUE");
            const std::string& key = a[2];
            const std::string& type = a[3];
            // The value may be a query in braces; before start that has to be pref: or haspref:.
            const Value v = literal(a[4], l.quoted[4]);
            if (type == "int") {
                double d;
                // Whole and within 32 bits before the cast, which would be undefined outside that
                // range. 1e3 passes as 1000, 1.5 does not.
                if (!numberOf(v, d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
                    error("'" + a[4] + "' is not a 32-bit integer");
                rt().prefs().setInt(key, static_cast<int>(d));
            } else if (type == "float") {
                double d;
                if (!numberOf(v, d)) error("'" + a[4] + "' is not a number");
                rt().prefs().setFloat(key, static_cast<float>(d));
            } else if (type == "text" || type == "string") {
                rt().prefs().setString(key, v.kind == Value::Kind::Text ? v.text : v.toString());
            } else {
                error("pref type '" + type + "' is not int, float or text");
            }
        } else if (cmd == "network") {
            if (a[1] == "online") rt().app().internetReachability = sk::NetworkReachability::ReachableViaLocalAreaNetwork;
            else if (a[1] == "offline") rt().app().internetReachability = sk::NetworkReachability::NotReachable;
            else error("network takes online or offline");
        } else if (cmd == "clock") {
            const std::string& c = a[1];
            // A sign, a unit letter and at least one character between them make a clock step;
            // anything else is read as a date.
            if (!c.empty() && (c[0] == '+' || c[0] == '-') && c.size() >= 3 &&
                (c.back() == 'h' || c.back() == 'm' || c.back() == 's' || c.back() == 'd')) {
                long long n = 0;
                // For +2h the middle part is 2. The limit keeps the product small enough:
                // 100000000 days are 8.64e12 seconds, well within long long.
                if (!parseLong(c.substr(1, c.size() - 2), n) || n < 0 || n > 100000000) error("bad clock step '" + c + "'");
                const long long unit = c.back() == 'd' ? 86400 : c.back() == 'h' ? 3600 : c.back() == 'm' ? 60 : 1;
                const long long by = (c[0] == '-' ? -1 : 1) * n * unit;
                // Tests the time the clock would reach before moving it, so a refused step leaves
                // it as it was.
                if (!clockInRange(secondsOf(rt().app().now()) + by))
                    error("clock " + c + " leaves the years 1970 to 2200");
                rt().app().moveClock(std::chrono::seconds(by));
            } else {
                std::chrono::system_clock::time_point tp;
                if (!parseIso(c, tp))
                    error("clock takes an ISO-8601 time from 1970 to 2200, +Nd, +Nh, +Nm or +Ns, not '" + c + "'");
                rt().app().setClock(tp);
            }
        } else if (cmd == "device") {
            if (a[1] == "model") {
                std::string m;
                // Joins the remaining words with single spaces, so a model name needs no quotes.
                for (std::size_t i = 2; i < a.size(); ++i) m += (i > 2 ? " " : "") + a[i];
                rt().app().deviceModel = m;
            } else if (a[1] == "memory" && a.size() == 3) {
                long long mb = 0;
                if (!parseLong(a[2], mb) || mb < 0 || mb > 1 << 30) error("device memory takes megabytes");
                rt().app().systemMemorySize = static_cast<int>(mb);
            } else if (a[1] == "sdk" && a.size() == 3) {
                long long n = 0;
                // Empties the optional, so the level reads as unavailable rather than as 0.
                if (a[2] == "fail") rt().app().platformSdkLevel.reset();
                else if (parseLong(a[2], n) && n >= 0 && n < 100000) rt().app().platformSdkLevel = static_cast<int>(n);
                else error("device sdk takes a level or fail");
            } else {
                error("device takes model TEXT, memory MB, sdk N or sdk fail");
            }
        } else if (cmd == "ads") {
            adsSetting(a[1], a[2]);
        } else if (cmd == "seed") {
            long long n = 0;
            if (!parseLong(a[1], n) || n < 0) error("seed takes a whole number of 0 or more");
            rt().random().setSeed(static_cast<std::uint64_t>(n));
        } else if (cmd == "fps") {
            if (started) error("fps is set before start");
            double f = 0;
            if (!parseDouble(a[1], f) || f < 3 || f > 1000) error("fps takes a number from 3 to 1000");
            fps = static_cast<float>(f);
        } else if (cmd == "start") {
            start(a.size() > 1 ? a[1] : "0");
        } else if (cmd == "advance") {
            needStarted(cmd);
            double s = 0;
            if (!parseDouble(a[1], s) || s < 0 || s > kMaxAdvanceSeconds)
                error("advance takes seconds of game time, at most 86400 (a day)");
            const double scale = rt().time().timeScale;
            // The frames the command will need: 60 seconds at 60 fps and a time scale of 0.5 take
            // 7200. With time standing still the seconds count as real time, as in advance().
            const double frames = scale > 0.0 ? s * fps / scale : s * fps;
            if (frames > static_cast<double>(kMaxFrames))
                error("advance " + a[1] + " takes more than 10000000 frames at this time scale and fps");
            // The limits above are checked in a dry run as well; only the stepping is left out.
            if (!dryRun) advance(s);
        } else if (cmd == "frames") {
            needStarted(cmd);
            long long n = 0;
            if (!parseLong(a[1], n) || n < 0 || n > kMaxFrames) error("frames takes a count, at most 10000000");
            // The game time these frames cover: 600 frames at 60 fps and a time scale of 2 are 20
            // seconds.
            if (static_cast<double>(n) / fps * rt().time().timeScale > kMaxAdvanceSeconds)
                error("frames " + a[1] + " runs more than a day of game time");
            // frame() does the work inside the condition, and its false ends the loop early.
            for (long long i = 0; i < n && !dryRun && frame(); ++i) {
            }
        } else if (cmd == "timescale") {
            needStarted(cmd);
            double f = 0;
            // Below a thousandth a second of game time takes hours of frames; use 0 to stop time.
            if (!parseDouble(a[1], f) || f < 0 || f > 100 || (f > 0 && f < kMinTimeScale))
                error("timescale takes 0 or a number from 0.001 to 100");
            rt().time().timeScale = static_cast<float>(f);
        } else if (cmd == "click") {
            needStarted(cmd);
            sk::SceneObject* o = target(a[1]);
            auto* b = o->getComponent<sk::Button>();
            if (!b) error("'" + a[1] + "' has no Button");
            // A button that refuses the click is a failed check and the script goes on, whereas an
            // object without a Button ends the run.
            if (!b->click())
                failCheck("click " + a[1] + ": the button is " +
                          (b->isActiveAndEnabled() ? "not interactable" : "not shown"));
        } else if (cmd == "call") {
            needStarted(cmd);
            // The quoted mark travels with the word, because call() treats "5" and 5 differently.
            call(a[1], a.size() > 2 ? std::optional<std::pair<std::string, bool>>({a[2], l.quoted[2]}) : std::nullopt);
        } else if (cmd == "set") {
            needStarted(cmd);
            set(a[1], a[2], l.quoted[2]);
        } else if (cmd == "slider") {
            needStarted(cmd);
            sk::SceneObject* o = target(a[1]);
            auto* s = o->getComponent<sk::Slider>();
            if (!s) error("'" + a[1] + "' has no Slider");
            double v = 0;
            if (!numberOf(literal(a[2], l.quoted[2]), v)) error("slider takes a number");
            // The same rule as for click: an unusable slider fails the check and its value is left
            // alone.
            if (!s->isActiveAndEnabled() || !s->interactable)
                failCheck("slider " + a[1] + ": the slider is " + (s->isActiveAndEnabled() ? "not interactable" : "not shown"));
            else
                s->setValue(static_cast<float>(v));
        } else if (cmd == "hold") {
            needStarted(cmd);
            const std::string& c = a[1];
            if (c != "throttle" && c != "brake" && c != "steer" && c != "handbrake")
                error("hold takes throttle, brake, steer or handbrake");
            double v = 0;
            if (!parseDouble(a[2], v)) error("hold takes a number");
            // Steering goes both ways, the other controls from 0 to 1. Values outside are clamped,
            // not refused: hold steer -3 stores -1.
            const double lo = c == "steer" ? -1.0 : 0.0;
            held[c] = static_cast<float>(std::clamp(v, lo, 1.0));
            // Written at once as well, so the input is already right before the next frame runs.
            applyHeld();
        } else if (cmd == "release") {
            needStarted(cmd);
            const std::string& c = a[1];
            if (c == "all") held.clear();
            else if (c == "throttle" || c == "brake" || c == "steer" || c == "handbrake") held.erase(c);
            else error("release takes throttle, brake, steer, handbrake or all");
            applyHeld();
        } else if (cmd == "teleport") {
            needStarted(cmd);
            sk::SceneObject* o = target(a[1]);
            // Fails both when no teleport hook is installed and when the hook reports that it
            // could not move the player.
            if (!rt().teleportPlayer || !rt().teleportPlayer(o->position(), o->rotation())) error("no player vehicle");
        } else if (cmd == "expect") {
            const Value got = query(a[1]);
            const std::string& op = a[2];
            // Checked here because compare() would blame an unknown operator on the values not
            // being numbers.
            if (op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=" && op != "contains")
                error("unknown comparison '" + op + "' (== != < <= > >= contains)");
            const Value want = literal(a[3], l.quoted[3]);
            if (compare(got, op, want)) ++passed;
            else failCheck("expect " + a[1] + " " + op + " " + shown(want) + ": got " + shown(got));
        } else if (cmd == "print") {
            // Read before the stamp is written, so a query that fails leaves no half-finished line
            // on the timeline.
            const Value v = query(a[1]);
            stamp();
            out << "print " << a[1] << " = " << shown(v) << "\n";
        } else if (cmd == "quit") {
            stopped = true;
        }
    }

    // Loads a scene by build index if the word is a whole number, otherwise from a file. started
    // is set once loading has succeeded, or at once in a dry run, so that later commands can still
    // be checked.
    void start(const std::string& scene) {
        long long index = 0;
        std::string err;
        bool ok;
        loadError.clear();
        if (parseLong(scene, index)) {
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
            // The error_code form of exists reports trouble as false instead of throwing.
            std::error_code ec;
            // The path as written wins over the one beside the script. If neither exists, it is
            // passed on unchanged.
            if (!fs::exists(p, ec) && !scriptDir.empty() && fs::exists(scriptDir / p, ec)) p = scriptDir / p;
            // Used by reference inside the lambda, while the path is copied. A scene file has no
            // build index, so -1 is passed in its place.
            sk::ContentLoader& loader = setup.content();
            ok = rt().loadSceneNow([&loader, p](sk::Scene& s, std::string& e) { return loader.loadSceneFile(p, s, e); },
                                   -1, &err);
        }
        // A failed load is reported through err here; a text left by the callback would make the
        // next frame fail again.
        loadError.clear();
        if (!ok) error("scene could not be loaded: " + err);
        started = true;
    }

    // Finds the method, picks the variant that suits the argument, converts the argument to the
    // type it declares and calls it on the current instance.
    void call(const std::string& what, const std::optional<std::pair<std::string, bool>>& arg) {
        const auto dot = what.find('.');
        if (dot == std::string::npos) error("call takes Class.method");
        const std::string cls = what.substr(0, dot), name = what.substr(dot + 1);
        const sk::TypeInfo* t = rt().registry().find(cls);
        if (!t || t->category != sk::TypeInfo::Category::Component) error("unknown class '" + cls + "'");
        const sk::MethodInfo* m = t->method(name);
        if (!m) error(cls + " has no registered method '" + name + "'");
        if (arg) {
            // Methods sharing a name differ in their argument: a number picks the numeric one,
            // true/false the boolean one, anything else the component (a TARGET) or text one.
            const Value v = literal(arg->first, arg->second);
            double d = 0;
            // The kinds to try, in order: 5 tries Int, then Float; a quoted "5" tries Object, then
            // Text.
            const std::vector<sk::ArgKind> order =
                v.kind == Value::Kind::Bool ? std::vector{sk::ArgKind::Bool}
                : numberOf(v, d) && !arg->second ? std::vector{sk::ArgKind::Int, sk::ArgKind::Float}
                                                 : std::vector{sk::ArgKind::Object, sk::ArgKind::Text};
            // The first kind the class has registered wins. If none fits, m stays the method found
            // by name alone, and the conversion below accepts or refuses the argument.
            for (sk::ArgKind k : order)
                if (const sk::MethodInfo* fit = t->method(name, k)) {
                    m = fit;
                    break;
                }
        }
        sk::Component* inst = currentInstance(*t);
        if (!inst) error("no current " + cls);
        sk::CallArg callArg;
        // The conversion follows the chosen method's declared kind, not the kind of the literal.
        if (m->arg != sk::ArgKind::None) {
            if (!arg) error(what + " takes an argument");
            const Value v = literal(arg->first, arg->second);
            double d = 0;
            switch (m->arg) {
            case sk::ArgKind::Int:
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
                // Uses the word as written, not its literal value, so a path, a tag or a REF works
                // here.
                sk::SceneObject* o = target(arg->first);
                sk::Component* found = nullptr;
                for (const auto& c : o->components())
                    if (!found && argType && argType->fromComponent && argType->fromComponent(c.get())) found = c.get();
                if (!found) error("'" + arg->first + "' has no " + (argType ? argType->name : std::string("such component")));
                callArg = sk::refTo(found);
                break;
            }
            // A text method also accepts numbers and the like, in their text form.
            default: callArg = v.kind == Value::Kind::Text ? v.text : v.toString(); break;
            }
        } else if (arg) {
            // A surplus argument is refused rather than silently dropped.
            error(what + " takes no argument");
        }
        m->call(inst, callArg);
    }

    // Writes one registered field. The literal is tried first, and a word the codec refuses is
    // then tried as the name of an object.
    void set(const std::string& refText, const std::string& tok, bool quoted) {
        Nav n = ref(refText);
        // Computed values and whole list elements have no slot, so they stop here.
        if (!n.slot || !n.codec) error("'" + refText + "' is not a field that can be set");
        Value v = literal(tok, quoted);
        if (n.codec->write(n.slot, v)) return;
        // An object or component field takes a target.
        if (v.kind == Value::Kind::Text && !v.text.empty() && (v.text.front() == '/' || v.text.rfind("tag:", 0) == 0 || !quoted)) {
            sk::SceneObject* o = target(v.text);
            // The object itself is offered first, then its components in order; the first one the
            // codec accepts is stored.
            if (n.codec->write(n.slot, sk::codec::objectValue(sk::refTo(o)))) return;
            for (const auto& c : o->components())
                if (n.codec->write(n.slot, sk::codec::componentValue(sk::Ref<sk::Component>(c)))) return;
        }
        error("cannot set '" + refText + "' to " + shown(v) + " (it takes " + n.codec->describe(rt().registry()) + ")");
    }

    // --- a whole script ----------------------------------------------------------------------

    int runText(const std::string& text) {
        // Read every line first: a misspelt command stops the run before anything happens.
        std::vector<Line> lines;
        // Nothing here resets the counts, started or the held controls, so a second script on the
        // same runner continues from where the first one left them.
        std::istringstream in(text);
        std::string raw;
        int number = 0;
        int code = 0;
        try {
            while (std::getline(in, raw)) {
                ++number;
                // Set while reading too, so an error found in this pass names the right line.
                lineNo = number;
                std::size_t first = raw.find_first_not_of(" \t\r");
                // Blank lines and lines starting with # are skipped after they were counted, which
                // keeps the numbers equal to those in an editor.
                if (first == std::string::npos || raw[first] == '#') continue;
                Line l;
                l.number = number;
                std::string err;
                if (!tokenize(raw, l, err)) error(err);
                const auto& table = commandArity();
                auto it = table.find(l.args[0]);
                if (it == table.end()) error("unknown command '" + l.args[0] + "'");
                const int n = static_cast<int>(l.args.size());
                // The table counts the command word and the message does not: pref has {5, 5} and
                // is said to take 4 arguments.
                if (n < it->second.first || n > it->second.second)
                    error("'" + l.args[0] + "' takes " +
                          (it->second.first == it->second.second
                               ? std::to_string(it->second.first - 1)
                               : std::to_string(it->second.first - 1) + " to " + std::to_string(it->second.second - 1)) +
                          " argument(s)");
                lines.push_back(std::move(l));
            }
            // Attached once the whole text has passed, so a refused script leaves nothing on the
            // timeline but its error and the summary.
            listen();
            for (const Line& l : lines) {
                lineNo = l.number;
                run(l);
                // Tested after the line has run, so quit itself is the last command carried out.
                if (stopped) break;
            }
        } catch (const ScriptError& e) {
            // Errors from reading and from running both end here, with lineNo naming the line.
            out << file << ":" << lineNo << ": error: " << e.reason << "\n";
            code = 2;
        }
        unlisten();
        // Printed after an error as well, with the checks counted up to then.
        out << passed << " passed, " << failed << " failed\n";
        out.flush();
        // A script error outranks failed checks: 2 for an error, 1 for failures, 0 otherwise.
        if (code) return code;
        return failed > 0 ? 1 : 0;
    }
};

ScenarioRunner::ScenarioRunner(GameSetup& setup, std::ostream& out) : impl_(std::make_unique<Impl>(setup, out)) {
    // The timeline reaches a pipe line by line, so a run that crashes keeps what it printed.
    out << std::unitbuf;
}

// Read while commands run, so it has to be set before runFile or runText.
void ScenarioRunner::setDryRun(bool dry) { impl_->dryRun = dry; }
// Defined here because unique_ptr needs the complete Impl to delete it.
ScenarioRunner::~ScenarioRunner() = default;

int ScenarioRunner::runFile(const std::string& path) {
    // Binary keeps the bytes as they are; a carriage return left at a line's end is treated as a
    // space.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        impl_->out << path << ":0: error: cannot read the script\n0 passed, 0 failed\n";
        return 2;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Where start looks second for a scene file. A script passed straight to runText does not set
    // it.
    impl_->scriptDir = fs::path(path).parent_path();
    return runText(ss.str(), path);
}

int ScenarioRunner::runText(const std::string& text, const std::string& fileLabel) {
    // The label appears in messages only; no file is opened by it.
    impl_->file = fileLabel;
    return impl_->runText(text);
}

int ScenarioRunner::passed() const { return impl_->passed; }
int ScenarioRunner::failed() const { return impl_->failed; }
