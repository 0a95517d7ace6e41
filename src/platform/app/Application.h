#pragma once
// Application and device services. Facts come from this machine where it has them and can be
// overridden (scenarios, tests).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sk {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    Application();

    // Opens an http(s) link with the system's opener, the link passed as one argument (no shell).
    // Other schemes are refused with a log line. Returns whether the opener was started.
    bool openURL(const std::string& url);
    // Replaces how the opener is started (tests): receives the argument vector.
    std::function<bool(const std::vector<std::string>& argv)> launcher;
    std::string opener = "xdg-open";

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    int targetFrameRate = -1;

    // Screen: the window (or the virtual screen headless) and the render resolution.
    int screenWidth = 1280;
    int screenHeight = 720;
    bool fullScreen = false;
    bool vSync = true;         // the window waits for the display's refresh where it can
    bool showFrameCounter = false;
    void setResolution(int width, int height, bool full);
    int resolutionWidth = 1280;
    int resolutionHeight = 720;
    float dpi = 96.f;

    NetworkReachability internetReachability = NetworkReachability::NotReachable;
    std::string deviceModel;
    int systemMemorySize = 0;          // MB
    // The platform SDK level that the platform bridge reports; the desktop reports this
    // configured level. Empty: the bridge's read fails.
    std::optional<int> platformSdkLevel = 34;

    // The device clock (local time), overridable.
    std::chrono::system_clock::time_point now() const;
    void setClock(std::chrono::system_clock::time_point t);
    void moveClock(std::chrono::seconds by);
    void useSystemClock() { clockOffset_.reset(); virtualClock_.reset(); }
    // A clock of the run's own that stands at `start` and moves only with the run's real time
    // (tickClock, once a frame) and with setClock and moveClock: scenarios read the same times
    // on every run.
    void useVirtualClock(std::chrono::system_clock::time_point start) { virtualClock_ = start; }
    void tickClock(std::chrono::duration<double> realTime);

    // --log on the command line: the log stays on whatever the game's log switch says.
    bool logFlag = false;

    // Where saved data and local records live.
    std::string dataDirectory;

private:
    bool quitRequested_ = false;
    std::optional<std::chrono::system_clock::duration> clockOffset_;
    std::optional<std::chrono::system_clock::time_point> virtualClock_;
};

// Detection helpers for the machine's own facts.
NetworkReachability detectReachability();
std::string detectDeviceModel();
int detectSystemMemoryMB();

} // namespace sk
