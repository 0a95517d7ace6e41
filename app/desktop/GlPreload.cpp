#include "GlPreload.h"

#include <cstdlib>
#include <string>
#include <cstring>
#include <dlfcn.h>

namespace desktop {

namespace {
using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);
using DefaultScreen = int (*)(void*);
using InitThreads = int (*)();
using QueryExtensions = const char* (*)(void*, int);

template <class F>
F symbol(void* library, const char* name) {
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// Where SDL will open an X11 window: X11 asked for, or an X display and no Wayland one.
bool onX11() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("SDL_VIDEODRIVER")) return std::strcmp(std::getenv("SDL_VIDEODRIVER"), "x11") == 0 && set("DISPLAY");
    return set("DISPLAY") && !set("WAYLAND_DISPLAY");
}
} // namespace

GlPreload::~GlPreload() { release(); }

void GlPreload::start() {
    if (loader_.joinable() || x11_ || !onX11()) return;
    // SDL's own X11 and GL libraries, by the names SDL opens them.
    x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    auto initThreads = symbol<InitThreads>(x11_, "XInitThreads");
    if (!initThreads) return;
    // Two threads talk to the X server from here on, each on its own connection.
    initThreads();
    const char* glName = std::getenv("SDL_OPENGL_LIBRARY");
    loader_ = std::thread([this, glName = std::string(glName && *glName ? glName : "libGL.so.1")] {
        gl_ = dlopen(glName.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto openDisplay = symbol<OpenDisplay>(x11_, "XOpenDisplay");
        auto defaultScreen = symbol<DefaultScreen>(x11_, "XDefaultScreen");
        auto query = symbol<QueryExtensions>(gl_, "glXQueryExtensionsString");
        if (!openDisplay || !defaultScreen || !query) return;
        display_ = openDisplay(nullptr);
        // The first GLX question about a screen loads the driver that serves it.
        if (display_) query(display_, defaultScreen(display_));
    });
}

void GlPreload::finish() {
    if (loader_.joinable()) loader_.join();
}

void GlPreload::release() {
    finish();
    if (display_) {
        if (auto closeDisplay = symbol<CloseDisplay>(x11_, "XCloseDisplay")) closeDisplay(display_);
        display_ = nullptr;
    }
    if (gl_) dlclose(gl_);
    if (x11_) dlclose(x11_);
    gl_ = x11_ = nullptr;
}

} // namespace desktop
