/*
 * Provides the app's host services: opening web links, the stored window size, a wall clock that
 * can be shifted or virtual, and probes of network, device model and memory. The constructor runs
 * the probes to fill its fields. now() reads the virtual clock when one is set, else real time
 * plus an optional offset; setClock and moveClock change whichever of the two is in use, while
 * tickClock affects the virtual one alone.
 */
#include "platform/app/Application.h"

#include "platform/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <cctype>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>

extern char** environ;

namespace sk {

Application::Application()
    : internetReachability(detectReachability()), deviceModel(detectDeviceModel()),
      systemMemorySize(detectSystemMemoryMB()) {}

static std::string lowerScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    // Taking unsigned char avoids passing tolower a negative value, which is undefined.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool Application::openURL(const std::string& url) {
    const std::string scheme = lowerScheme(url);
    // A link without a colon gives an empty scheme and is refused here too.
    if ((scheme != "http" && scheme != "https") || url.find_first_of("\r\n") != std::string::npos) {
        Log::write("Refused to open a link that is not http or https: " + url);
        return false;
    }
    const std::vector<std::string> argv{opener, url};
    if (launcher) return launcher(argv);
    // The link is one argument of the opener; no shell ever sees it.
    std::vector<char*> args;
    // These pointers refer into argv, which must outlive the spawn call; the null added after them
    // ends the list.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        Log::write("Could not start " + opener + " to open " + url);
        return false;
    }
    // Reaped by a waiter of its own, so the frame never blocks and no opener is left a zombie,
    // however long it takes to hand the link over.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR means try again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void Application::setResolution(int width, int height, bool full) {
    resolutionWidth = std::max(1, width);
    resolutionHeight = std::max(1, height);
    fullScreen = full;
}

std::chrono::system_clock::time_point Application::now() const {
    if (virtualClock_) return *virtualClock_;
    const auto real = std::chrono::system_clock::now();
    return clockOffset_ ? real + *clockOffset_ : real;
}

void Application::setClock(std::chrono::system_clock::time_point t) {
    // A virtual clock takes t as it stands; otherwise the distance from real time is stored, so
    // the clock runs on from t.
    if (virtualClock_) virtualClock_ = t;
    else clockOffset_ = t - std::chrono::system_clock::now();
}

void Application::tickClock(std::chrono::duration<double> realTime) {
    if (virtualClock_) *virtualClock_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(realTime);
}

void Application::moveClock(std::chrono::seconds by) {
    if (virtualClock_) {
        *virtualClock_ += by;
        return;
    }
    // Adds to an offset already there: one hour, then 60 seconds, gives 3660 seconds ahead.
    clockOffset_ = (clockOffset_ ? *clockOffset_ : std::chrono::system_clock::duration::zero()) + by;
}

NetworkReachability detectReachability() {
    // Reachable when some interface other than loopback is up and running.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    // One qualifying interface is enough; whether a remote host answers is not tested.
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK))
            up = true;
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

std::string detectDeviceModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    if (in) std::getline(in, model);
    return model.empty() ? "Desktop" : model;
}

int detectSystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Widened before multiplying, so a 32-bit long cannot overflow: 4194304 pages of 4096 bytes
    // give 16384.
    return static_cast<int>((static_cast<long long>(pages) * size) / (1024 * 1024));
}

} // namespace sk
