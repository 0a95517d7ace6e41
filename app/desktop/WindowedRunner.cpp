#include "WindowedRunner.h"

#include "AdRenderer.h"
#include "AudioOutput.h"
#include "DemoScene.h"
#include "GlPreload.h"
#include "GraphicsQuality.h"
#include "InputBackend.h"
#include "RegistryAccess.h"
#include "Renderer.h"
#include "Screenshot.h"
#include "SaveNotice.h"
#include "UiRenderer.h"
#include "Window.h"

#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// The window opens on the start-up scene (splash, privacy policy, then the menu) unless
// --scene names another.
constexpr int kMenuScene = 1;
constexpr int kGameplayScene = 2;
constexpr int kUncappedLimit = 240; // frame rate cap when there is no vsync and no target

// Losing focus pauses the sound and, during an event of the gameplay scene, the game.
struct FocusPause {
    bool paused = false;
    bool soundWasPaused = false;
    bool pressedGamePause = false;

    void lost(sk::Runtime& runtime) {
        if (paused) return;
        paused = true;
        soundWasPaused = runtime.audio().listenerPaused;
        runtime.audio().listenerPaused = true;
        pressedGamePause = false;
        if (runtime.scene().buildIndex != kGameplayScene) return;
        sk::Component* game = desktop::staticInstance(runtime.registry(), "GameManager", "instance");
        double running = 0.0;
        if (game && desktop::readNumber(*game, "timerIsRunning", running) && running != 0.0)
            pressedGamePause = runtime.registry().call(*game, "pause");
    }
    void gained(sk::Runtime& runtime) {
        if (!paused) return;
        paused = false;
        // After the game's own pause its pause panel owns the sound; otherwise give it back.
        if (!pressedGamePause) runtime.audio().listenerPaused = soundWasPaused;
        // Back from elsewhere, as a phone app from the background: a day may have opened since.
        if (sk::Component* calendar = desktop::staticInstance(runtime.registry(), "RewardCalendar", "instance"))
            runtime.registry().call(*calendar, "Refresh");
    }
};

// Escape in the gameplay scene works the pause button: pause while driving, resume when paused.
void escapeInGameplay(sk::Runtime& runtime) {
    if (!runtime.input().backPressed || runtime.scene().buildIndex != kGameplayScene) return;
    sk::Component* game = desktop::staticInstance(runtime.registry(), "GameManager", "instance");
    if (!game) return;
    const sk::SceneObject* pausePanel = desktop::readObject(*game, "PausePanel");
    const sk::SceneObject* controls = desktop::readObject(*game, "Controls");
    if (pausePanel && pausePanel->activeInHierarchy()) runtime.registry().call(*game, "resume");
    else if (controls && controls->activeInHierarchy()) runtime.registry().call(*game, "pause");
}

// Escape in the menu is Back: the menu's back button as a player presses it (so it also leaves
// the garage's close-up view), or the screen switch's Back when that button is hidden.
void escapeInMenu(sk::Runtime& runtime) {
    if (!runtime.input().backPressed || runtime.scene().buildIndex != kMenuScene) return;
    if (sk::Component* garage = desktop::staticInstance(runtime.registry(), "Garage", "Instance"))
        if (auto* back = dynamic_cast<sk::Button*>(desktop::readComponent(*garage, "Backgenric")); back && back->click()) return;
    if (sk::Component* menu = desktop::staticInstance(runtime.registry(), "MenuScreensController", "Instance"))
        runtime.registry().call(*menu, "CloseScreen");
}

// --screen NAME: the menu opens on its screen object of that name ("Garage", "Setting"), as
// that screen's button would open it.
bool openMenuScreen(const sk::Scene& scene, const std::string& name) {
    const sk::Registry& registry = scene.runtime().registry();
    sk::Component* menu = desktop::staticInstance(registry, "MenuScreensController", "Instance");
    const sk::TypeInfo* type = registry.find("MenuScreensController");
    const sk::MethodInfo* open = type ? type->method("OpenScreens", sk::ArgKind::Object) : nullptr;
    if (!menu || !open) return false;
    // Screens not shown yet are not created yet either: look through the whole tree.
    sk::Component* screen = nullptr;
    std::vector<sk::SceneObject*> stack;
    for (const auto& r : scene.roots()) stack.push_back(r.get());
    while (!stack.empty() && !screen) {
        sk::SceneObject* o = stack.back();
        stack.pop_back();
        if (sk::Component* c = o->getComponentByClass("MenuScreen"); c && o->name == name) screen = c;
        for (const auto& ch : o->children()) stack.push_back(ch.get());
    }
    if (!screen) return false;
    open->call(menu, sk::refTo(screen));
    return true;
}

// The hum of the player's car, from the active car controller's revs (or its speed).
desktop::AudioOutput::Engine engineSound(const sk::Scene& scene) {
    desktop::AudioOutput::Engine e;
    sk::Component* car = nullptr;
    scene.forEachComponent([&](sk::Component& c) {
        if (car || !c.isActiveAndEnabled() || c.className() != "CarController") return;
        double player = 1.0;
        if (!desktop::readNumber(c, "isPlayerVehicle", player) || player != 0.0) car = &c;
    });
    if (!car) return e;
    double running = 1.0, speed = 0.0, rpm = 0.0, idle = 900.0, maxRpm = 7000.0, gas = 0.0;
    desktop::readNumber(*car, "engineRunning", running);
    if (running == 0.0) return e;
    desktop::readNumber(*car, "speed", speed);
    desktop::readNumber(*car, "gasInput", gas);
    float revs = 0.f; // 0 idle .. 1 red line
    if (desktop::readNumber(*car, "engineRPM", rpm) && rpm > 0.0) {
        desktop::readNumber(*car, "idleRPM", idle);
        desktop::readNumber(*car, "maxRPM", maxRpm);
        revs = static_cast<float>((rpm - idle) / std::max(1.0, maxRpm - idle));
    } else {
        revs = static_cast<float>(std::abs(speed) / 160.0);
    }
    revs = std::clamp(revs, 0.f, 1.f);
    e.on = true;
    e.group = "SFX"; // the car is an effect: the effects slider turns it down
    e.pitch = 0.8f + 1.6f * revs;
    e.volume = 0.22f + 0.18f * static_cast<float>(std::clamp(gas, 0.0, 1.0));
    return e;
}

// The render scale: the game lowers its resolution (the start-up scene's resolution scaler) and
// the window draws the world at that share of its size, scaled up; the interface stays sharp.
// Larger resolutions than the window's are drawn at the window's size.
struct RenderScale {
    float scale = 1.f;
    int writtenWidth = -1, writtenHeight = -1;

    // Before each frame: takes up a resolution the game set since, then writes this frame's.
    void update(sk::Application& app, int windowWidth, int windowHeight) {
        if (writtenWidth > 0 && (app.resolutionWidth != writtenWidth || app.resolutionHeight != writtenHeight) &&
            app.screenWidth > 0 && app.screenHeight > 0) {
            const float sx = static_cast<float>(app.resolutionWidth) / static_cast<float>(app.screenWidth);
            const float sy = static_cast<float>(app.resolutionHeight) / static_cast<float>(app.screenHeight);
            scale = std::clamp(std::min(sx, sy), 0.25f, 1.f);
        }
        app.screenWidth = windowWidth;
        app.screenHeight = windowHeight;
        app.resolutionWidth = writtenWidth = std::max(1, static_cast<int>(static_cast<float>(windowWidth) * scale));
        app.resolutionHeight = writtenHeight = std::max(1, static_cast<int>(static_cast<float>(windowHeight) * scale));
    }
};

// The frame cap: the game's target frame rate, or a sane limit when vsync is missing. Where
// vsync already holds the window to the target or below, the swap does the waiting.
int frameCap(const sk::Application& app, const desktop::Window& window) {
    if (app.targetFrameRate <= 0) return window.vsync() ? 0 : kUncappedLimit;
    if (window.vsync()) {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window.handle());
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 &&
            mode.refresh_rate <= app.targetFrameRate + 1)
            return 0;
    }
    return app.targetFrameRate;
}

// When this process started, on the steady clock: the kernel's record of it where there is one
// (clock ticks since boot, so up to a tick early, which never flatters the start-up), else the
// moment this file's statics were set up.
const auto kStaticsReady = std::chrono::steady_clock::now();
std::chrono::steady_clock::time_point processStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    const long ticks = sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (!std::getline(stat, line) || ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return kStaticsReady;
    // Fields after the command name in parentheses; the start time is the 22nd field overall.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 22 && fields >> field; ++k) {}
    char* end = nullptr;
    const unsigned long long start = std::strtoull(field.c_str(), &end, 10);
    if (!end || *end != '\0' || field.empty()) return kStaticsReady;
    const double sinceStart = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 -
                              static_cast<double>(start) / static_cast<double>(ticks);
    const auto startedAt = std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                   std::chrono::duration<double>(sinceStart));
    return std::min(startedAt, kStaticsReady);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

// A desktop session names its display; without one SDL would fall back to an invisible
// off-screen window, which is no use to a player. SDL_VIDEODRIVER still forces a driver.
bool hasDisplay() {
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    if (forced && *forced) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int runWindowed(const LaunchOptions& options) {
    if (!hasDisplay()) {
        std::fprintf(stderr, "Skidline: no display here (DISPLAY and WAYLAND_DISPLAY are unset); running the demo headless\n");
        return kNoWindow;
    }
    // The interface's pictures rasterise on other cores while the display and the window come up.
    std::future<desktop::SpriteAtlas> sprites = std::async(std::launch::async, [] { return desktop::SpriteAtlas(); });
    desktop::GlPreload glPreload;
    glPreload.start();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Skidline: no display (%s)\n", SDL_GetError());
        return kNoWindow;
    }
    int result = 0;
    {
        // The game comes up on another thread while this one opens the window and builds the
        // drawing's shaders and textures: neither touches the other's state, and the game's
        // side calls no SDL. Its scene loads once the window is there: the scene's components
        // see the window's size from their creation on. The game outlives the sound card,
        // whose thread plays the game's clips, and both outlive the window.
        std::optional<GameSetup> game;
        RenderScale renderScale;
        desktop::AudioOutput audio;
        const bool sound = audio.open(options.mute);
        struct Size {
            int width, height;
        };
        std::promise<std::optional<Size>> windowSize; // none: no window, no scene
        std::future<void> gameReady = std::async(std::launch::async, [&, size = windowSize.get_future()]() mutable {
            game.emplace(options, GameSetup::Purpose::Play);
            sk::Runtime& rt = game->runtime();
            sk::addSynthesizedClips(rt.audio(), sound);
            sk::PhysicsWorld::of(rt);
            const std::optional<Size> window = size.get();
            if (!window) return;
            renderScale.update(rt.app(), window->width, window->height);
            std::string loadError;
            const int startScene = options.scene;
            if (!rt.loadSceneNow(startScene, &loadError)) {
                std::fprintf(stderr, "Skidline: scene %d could not be loaded (%s); showing the demo world\n", startScene, loadError.c_str());
                rt.loadSceneNow([](sk::Scene& s, std::string& e) { return desktop::buildDemoScene(s, e); }, -1);
            } else if (!options.screen.empty() && !openMenuScreen(rt.scene(), options.screen)) {
                std::fprintf(stderr, "Skidline: no menu screen '%s' here\n", options.screen.c_str());
            }
        });
        // The game's thread hears of the window once, and of none on any way out before it.
        struct TellWindow {
            std::promise<std::optional<Size>>& promise;
            bool told = false;
            void operator()(std::optional<Size> size) {
                if (!std::exchange(told, true)) promise.set_value(size);
            }
            ~TellWindow() { (*this)(std::nullopt); }
        } tellWindow{windowSize};
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        desktop::Window window;
        std::string error;
        glPreload.finish();
        if (!window.open("Skidline", 1280, 720, options.fullscreen, error)) {
            tellWindow(std::nullopt);
            gameReady.get();
            std::fprintf(stderr, "Skidline: no window (%s)\n", error.c_str());
            SDL_Quit();
            return kNoWindow;
        }
        tellWindow(Size{window.width(), window.height()});
        glPreload.release();
        desktop::Renderer renderer;
        desktop::UiRenderer ui(sprites.get());
        desktop::AdRenderer ads;
        const bool drawing = renderer.init(error) && ui.init(error) && ads.init(error);
        desktop::InputBackend input;
        if (drawing) input.openControllers();
        gameReady.get();
        if (!drawing) {
            std::fprintf(stderr, "Skidline: the drawing could not start (%s)\n", error.c_str());
            SDL_Quit();
            return kNoWindow;
        }
        GameSetup& setup = *game;
        sk::Runtime& runtime = setup.runtime();

        desktop::SaveNotice saveNotice(runtime);
        setup.onSaveNotice([&saveNotice](const std::string& text) { saveNotice.show(text); });
        // The first picture leaves out what the interface hides entirely (the world and the
        // widgets under the first start's loading screen): a software driver builds its shaders
        // at their first draw, and each text size is baked at its first use, tens of milliseconds
        // that the next frame pays instead, behind the same screen.
        bool firstPicture = true;
        const bool screenshotRun = !options.screenshot.empty();
        desktop::GraphicsQuality quality;
        runtime.draw = [&](sk::Runtime& rt) {
            ui.setOnScreenControlsAlpha(input.onScreenControlsAlpha());
            if (firstPicture && ui.coversWindow(rt.scene(), window.width(), window.height()))
                renderer.skipWorld(window.width(), window.height());
            else
                renderer.drawWorldScaled(rt.scene(), window.width(), window.height(),
                                         desktop::GraphicsQuality::renderScale(quality.level(), renderScale.scale),
                                         [&](int w, int h) {
                    ui.drawWorldLabels(rt.scene(), renderer.lastView(), w, h);
                });
            ui.draw(rt.scene(), rt.gui(), window.width(), window.height(), nullptr, firstPicture);
            ads.draw(rt, window.width(), window.height());
            if (const sk::Scene* notice = saveNotice.scene(rt.time().unscaledDeltaTime))
                ui.draw(*notice, saveNotice.gui(), window.width(), window.height());
        };

        const int frameLimit = screenshotRun ? std::max(1, options.frames >= 0 ? options.frames : 60) : options.frames;
        FocusPause focus;
        std::vector<double> frameTimes;
        double firstFrame = 0.0; // ms from the process's start to the first picture shown
        auto last = std::chrono::steady_clock::now();
        bool running = true;
        for (int frame = 0; running && (frameLimit < 0 || frame < frameLimit); ++frame) {
            const auto start = std::chrono::steady_clock::now();
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window.handle(), &ww, &wh);
            const int dw = window.width(), dh = window.height();
            // A full-screen ad takes the input from its first frame: what was held lets go.
            if (ads.beginFrame(runtime, dw, dh)) input.releaseAll(runtime);
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) running = false;
                else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) window.toggleFullscreen();
                else if (e.type == SDL_WINDOWEVENT && !screenshotRun) {
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        input.releaseAll(runtime);
                        focus.lost(runtime);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        focus.gained(runtime);
                    }
                }
                if (!ads.handle(e, runtime, dw, dh, ww, wh)) input.handle(e, runtime, dw, dh, ww, wh);
            }
            sk::Application& app = runtime.app();
            if (app.fullScreen != window.fullscreen()) window.toggleFullscreen();
            renderScale.update(app, dw, dh);
            input.beginFrame(runtime, dw, dh);
            if (ads.capturing(runtime)) desktop::AdRenderer::withholdInput(runtime);
            escapeInGameplay(runtime);
            escapeInMenu(runtime);
            quality.configure(options.quality, runtime.prefs().getInt(desktop::GraphicsQuality::kKey, -1), screenshotRun);
            renderer.setQuality(desktop::GraphicsQuality::worldFor(quality.level()));

            // A screenshot run steps a steady 60 Hz so that its picture is the same every time.
            const auto now = std::chrono::steady_clock::now();
            const float delta = screenshotRun ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
            last = now;
            runtime.frame(delta);
            ads.afterFrame(runtime);
            if (screenshotRun && frame + 1 == frameLimit) {
                if (!desktop::saveScreenshot(options.screenshot, dw, dh, error)) {
                    std::fprintf(stderr, "Skidline: screenshot failed: %s\n", error.c_str());
                    result = 1;
                }
            }
            window.swap();
            firstPicture = false;
            if (frame == 0)
                firstFrame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart()).count();
            audio.update(runtime.audio(), engineSound(runtime.scene()));
            frameTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (renderer.lastView().valid) quality.frameDrawn(frameTimes.back());
            if (app.quitRequested()) running = false;

            const int cap = frameCap(app, window);
            if (cap > 0 && !screenshotRun) {
                const auto until = start + std::chrono::duration<double>(1.0 / cap);
                std::this_thread::sleep_until(until);
            }
        }
        if (options.frames >= 0 || screenshotRun)
            std::printf("Skidline: %zu frames, median frame time %.2f ms, first frame %.0f ms after start, %d + %d draw calls, "
                        "render scale %.2f, graphics %s\n",
                        frameTimes.size(), median(frameTimes), firstFrame, renderer.lastDrawCalls(), ui.lastDrawCalls(),
                        desktop::GraphicsQuality::renderScale(quality.level(), renderScale.scale),
                        quality.level() == desktop::GraphicsQuality::Low ? "low" : quality.level() == desktop::GraphicsQuality::High ? "high" : "medium");
        runtime.draw = nullptr;
        setup.onSaveNotice(nullptr);
    }
    SDL_Quit();
    return result;
}
