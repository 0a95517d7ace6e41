#pragma once
// The scenario runner: a line-based script that drives a headless run frame by frame and checks
// its state. The language is documented in the README and stays stable: commands may be added,
// none changed.
//
// Output is a timeline (scene loads, analytics events, saved-key writes, failed checks, each
// with its game time) and one last line "N passed, N failed". Exit codes: 0 all checks passed,
// 1 a check failed, 2 a script error (reported as file:line and the reason) or a scene that
// could not be loaded.
#include <iosfwd>
#include <memory>
#include <string>

class GameSetup;

class ScenarioRunner {
public:
    ScenarioRunner(GameSetup& setup, std::ostream& out);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Runs a script file; returns the exit code.
    int runFile(const std::string& path);
    // Runs script text; `fileLabel` names it in messages.
    int runText(const std::string& text, const std::string& fileLabel);

    // Checks every command and its arguments without loading a scene or running a frame (the
    // parser's fuzz target).
    void setDryRun(bool dry);

    int passed() const;
    int failed() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
