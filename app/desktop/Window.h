#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, 1280 x 720 by default, resizable,
// full screen on F11, --fullscreen or the settings, vsync where the driver has it (the settings
// can turn it off).
#include <string>

struct SDL_Window;

namespace desktop {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window; false with a message when there is no display or no OpenGL 3.3.
    bool open(const std::string& title, int width, int height, bool fullscreen, std::string& error);
    void swap();
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    bool vsync() const { return vsync_; }
    // Turns vsync on (adaptive where the driver has it) or off; vsync() says what the driver did.
    void setVSync(bool on);
    bool vsyncWanted() const { return vsyncWanted_; }
    // Drawable size in pixels (can differ from the window size on high-density screens).
    int width() const;
    int height() const;
    SDL_Window* handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool vsyncWanted_ = true;
};

} // namespace desktop
