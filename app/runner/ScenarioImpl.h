#pragma once
// Inside the scenario runner: the state of one run and its steps. Scenario.cpp holds the run of
// a script (reading every line, then running them, with the timeline), ScenarioQueries.cpp the
// queries and REFs, ScenarioCommands.cpp the table of commands.
#include "Launch.h"
#include "Scenario.h"
#include "ScenarioScript.h"

#include "platform/registry/Value.h"

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace sk {
class Component;
class FieldCodec;
class SceneObject;
struct TypeInfo;
} // namespace sk

struct ScenarioRunner::Impl {
    GameSetup& setup;
    std::ostream& out;
    std::string file;
    std::filesystem::path scriptDir;
    int lineNo = 0;
    bool started = false;
    float fps = 60.f;
    int passed = 0;
    int failed = 0;
    std::map<std::string, float> held;
    std::map<std::string, float, std::less<>> keysDown; // keys and pad inputs held by `key down`
    std::string loadError;
    bool stopped = false;
    std::map<std::string, int> opened; // links the game opened, by address
    bool dryRun = false;                // checks every command but runs no frame and loads no scene

    Impl(GameSetup& s, std::ostream& o) : setup(s), out(o) {}

    sk::Runtime& rt() { return setup.runtime(); }
    void stamp();
    [[noreturn]] void error(const std::string& reason) { throw scenario::ScriptError{reason}; }
    void listen();
    void unlisten();

    // --- frames (Scenario.cpp) ---------------------------------------------------------------
    void applyHeld();
    // One frame; false when the run has to stop (a scene failed to load, the game quit).
    bool frame();
    void advance(double seconds);

    // --- values and references (ScenarioQueries.cpp) -----------------------------------------
    sk::Value literal(const std::string& tok, bool quoted);
    sk::Value prefValue(const std::string& key);
    sk::Value query(const std::string& q);

    struct Nav {
        sk::Value value;
        void* slot = nullptr;
        const sk::FieldCodec* codec = nullptr;
    };
    // The class's current instance: its static `instance` (or `Instance`) when it has one,
    // else the first live component of the class in scene order.
    sk::Component* currentInstance(const sk::TypeInfo& t);
    Nav fieldOf(const sk::Value& v, const std::string& name, const std::string& where);
    Nav ref(const std::string& text);
    // An object path, tag:TAG, or a REF that yields an object or a component. With `lenient`, a
    // REF that is empty now (a destroyed object) gives nullptr.
    sk::SceneObject* target(const std::string& t, bool lenient = false);
    bool compare(const sk::Value& a, const std::string& op, const sk::Value& b);
    void failCheck(const std::string& what);

    // --- commands (ScenarioCommands.cpp) -----------------------------------------------------
    void needStarted(const std::string& cmd);
    void start(const std::string& scene);
    void call(const std::string& what, const std::optional<std::pair<std::string, bool>>& arg);
    void set(const std::string& refText, const std::string& tok, bool quoted);
    // The simulated ad network: fill rate, latency, how the viewer ends rewarded videos, and
    // whether initialisation ever answers.
    void adsSetting(const std::string& what, const std::string& v);

    // --- a whole script (Scenario.cpp) -------------------------------------------------------
    int runText(const std::string& text);
};

namespace scenario {

// One command of the language: its word, how many arguments it takes after it, and what it does.
struct Command {
    std::string_view name;
    int minArgs;
    int maxArgs;
    void (*handler)(ScenarioRunner::Impl& run, const Line& line);
};
// nullptr when there is no such command.
const Command* findCommand(std::string_view name);

} // namespace scenario
