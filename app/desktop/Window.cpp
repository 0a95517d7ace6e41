/*
 * Owns one SDL window and its OpenGL context. open() has to succeed before the other calls, which
 * act on the handles it stores. If it fails partway, whatever it made stays in the members until
 * the destructor frees it.
 */
#include "Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace desktop {

// The context goes before the window it was created for; the null checks cover an open() that
// failed or never ran.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

bool Window::open(const std::string& title, int width, int height, bool fullscreen, std::string& error) {
    // SDL reads these attributes while creating the window and context, so they are set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    // Needs the context just made current. The version comes as major * 10 + minor: 31 fails and
    // is reported as 3.1.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    setVSync(true);
    fullscreen_ = fullscreen;
    return true;
}

// When switching off, vsync_ stays true only if the driver refuses interval 0 and still reports a
// non-zero one.
void Window::setVSync(bool on) {
    vsyncWanted_ = on;
    // Adaptive vsync first, then plain vsync; without either the runner caps the frame rate.
    if (on) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else vsync_ = SDL_GL_SetSwapInterval(0) != 0 && SDL_GL_GetSwapInterval() != 0;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Asked afresh on each call, so a resize needs no event handling here.
int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

} // namespace desktop
