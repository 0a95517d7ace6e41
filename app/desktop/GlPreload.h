#pragma once
// Loading the OpenGL driver is the slowest step of opening the window: a software driver brings
// a whole compiler with it, tens of milliseconds of mapping and relocating. On X11 that can
// happen before the window, on a display connection of its own and on another thread, while
// SDL sets up its video on the main one; the window's own GL set-up then finds the driver in
// memory. Where it cannot help (no X11 display, no GL library) it does nothing, and it never
// reports anything: the window says what is wrong when it fails.
#include <thread>

namespace desktop {

class GlPreload {
public:
    GlPreload() = default;
    ~GlPreload();
    GlPreload(const GlPreload&) = delete;
    GlPreload& operator=(const GlPreload&) = delete;

    // Starts loading, where it can help. The main thread calls it before SDL_Init.
    void start();
    // Waits until the driver is in: before the window's GL set-up, so that the driver's start
    // never runs on two threads at once.
    void finish();
    // Once the window has its context (which holds the driver now), closes the connection.
    void release();

private:
    std::thread loader_;
    void* x11_ = nullptr;
    void* gl_ = nullptr;
    void* display_ = nullptr;
};

} // namespace desktop
