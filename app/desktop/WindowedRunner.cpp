#include "WindowedRunner.h"

#include "AdRenderer.h"
#include "LayoutDump.h"
#include "AudioOutput.h"
#include "DemoScene.h"
#include "FrameCounter.h"
#include "GlPreload.h"
#include "GraphicsQuality.h"
#include "InputBackend.h"
#include "Renderer.h"
#include "Screenshot.h"
#include "SaveNotice.h"
#include "UiRenderer.h"
#include "Window.h"

#include "base/SavedKeys.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "runner/GameView.h"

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
        GameView game(runtime);
        if (game.sceneKind() != SceneKind::Gameplay) return;
        if (game.eventRunning()) pressedGamePause = game.pauseGame();
    }
    void gained(sk::Runtime& runtime) {
        if (!paused) return;
        paused = false;
        // After the game's own pause its pause panel owns the sound; otherwise give it back.
        if (!pressedGamePause) runtime.audio().listenerPaused = soundWasPaused;
        // Back from elsewhere, as a phone app from the background: a day may have opened since.
        GameView(runtime).refreshDailyReward();
    }
};

// Escape works the game's Back: in the gameplay scene the pause button (pause while driving,
// resume when paused), in the menu the menu's back button as a player presses it.
void escape(sk::Runtime& runtime) {
    if (!runtime.input().backPressed) return;
    GameView game(runtime);
    switch (game.sceneKind()) {
    case SceneKind::Gameplay: game.togglePause(); break;
    case SceneKind::Menu: game.menuBack(); break;
    default: break;
    }
}

// The hum of the player's car, from the active car controller's revs (or its speed).
desktop::AudioOutput::Engine engineSound(sk::Runtime& runtime) {
    desktop::AudioOutput::Engine e;
    const CarSound car = GameView(runtime).playerCar();
    if (!car.running) return e;
    e.on = true;
    e.group = "SFX"; // the car is an effect: the effects slider turns it down
    e.pitch = 0.8f + 1.6f * car.revs;
    e.volume = 0.22f + 0.18f * car.gas;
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

namespace {

struct WindowSize {
    int width, height;
};

// The game's side of the start-up, on its own thread: the run, its clips and physics, then the
// first scene as soon as the window's size is known (none: no window, no scene).
void setUpGame(const LaunchOptions& options, std::shared_ptr<const sk::Registry> registry, bool sound, std::optional<GameSetup>& game,
               RenderScale& renderScale, std::future<std::optional<WindowSize>> size) {
    game.emplace(options, GameSetup::Purpose::Play, std::move(registry));
    sk::Runtime& rt = game->runtime();
    sk::addSynthesizedClips(rt.audio(), sound);
    sk::PhysicsWorld::of(rt);
    const std::optional<WindowSize> window = size.get();
    if (!window) return;
    renderScale.update(rt.app(), window->width, window->height);
    std::string loadError;
    const int startScene = options.scene;
    if (!rt.loadSceneNow(startScene, &loadError)) {
        std::fprintf(stderr, "Skidline: scene %d could not be loaded (%s); showing the demo world\n", startScene, loadError.c_str());
        rt.loadSceneNow([](sk::Scene& s, std::string& e) { return desktop::buildDemoScene(s, e); }, -1);
    } else if (!options.screen.empty() && !GameView(rt).openMenuScreen(options.screen)) {
        std::fprintf(stderr, "Skidline: no menu screen '%s' here\n", options.screen.c_str());
    }
}

// The game's thread hears of the window once, and of none on any way out before it.
struct TellWindow {
    std::promise<std::optional<WindowSize>>& promise;
    bool told = false;
    void operator()(std::optional<WindowSize> size) {
        if (!std::exchange(told, true)) promise.set_value(size);
    }
    ~TellWindow() { (*this)(std::nullopt); }
};

// What the window draws with: the world, the interface and the ads. The world's programs are
// built when the world is first drawn, or right after the first picture where that leaves the
// world out (the first start's loading screen covers it): tens of milliseconds off the way to
// the first picture on a software driver.
struct Drawing {
    desktop::Renderer renderer;
    desktop::DrawList2D draw2d; // the one 2D batcher of the interface and the ads
    desktop::UiRenderer ui;
    desktop::AdRenderer ads;
    desktop::GraphicsQuality quality; // the saved level, or the one timed on this machine
    std::optional<bool> worldReady; // the world's programs: not built yet, built, or failed
    std::string worldError;
    explicit Drawing(desktop::SpriteAtlas sprites) : ui(draw2d, std::move(sprites)), ads(draw2d) {}
    bool init(std::string& error) { return draw2d.init(error) && ui.init(error); }
    bool world() {
        if (!worldReady) worldReady = renderer.init(worldError);
        return *worldReady;
    }
};

// Each frame's picture. The first leaves out what the interface hides entirely (the world and
// the widgets under the first start's loading screen): a software driver builds its shaders at
// their first draw, and each text size is baked at its first use, tens of milliseconds that
// the next frame pays instead, behind the same screen.
void drawEachFrame(sk::Runtime& runtime, Drawing& d, const desktop::Window& window, const desktop::InputBackend& input,
                   const RenderScale& renderScale, desktop::SaveNotice& saveNotice, desktop::FrameCounter& frameCounter,
                   const bool& firstPicture) {
    runtime.draw = [&](sk::Runtime& rt) {
        // The interface keeps clear of the banners on screen: drawn so, and the next clicks
        // find it where it was drawn.
        std::vector<desktop::PixelRect> covered = d.ads.coveredAreas(rt, window.width(), window.height());
        for (const desktop::PixelRect& r : desktop::adSlotAreas(rt.scene(), window.width(), window.height())) covered.push_back(r);
        desktop::UiScreen::reserveAreas(std::move(covered));
        d.ui.setOnScreenControlsAlpha(input.onScreenControlsAlpha());
        if ((firstPicture && d.ui.coversWindow(rt.scene(), window.width(), window.height())) || !d.world())
            d.renderer.skipWorld(window.width(), window.height());
        else
            d.renderer.drawWorldScaled(rt.scene(), window.width(), window.height(),
                                       desktop::GraphicsQuality::renderScale(d.quality.level(), renderScale.scale), [&](int w, int h) {
                d.ui.drawWorldLabels(rt.scene(), d.renderer.lastView(), w, h);
            });
        d.ui.draw(rt.scene(), rt.gui(), window.width(), window.height(), nullptr, firstPicture);
        if (const sk::Scene* wheel = input.wheelScene()) d.ui.draw(*wheel, *input.wheelGui(), window.width(), window.height());
        d.ads.draw(rt, window.width(), window.height());
        if (const sk::Scene* notice = saveNotice.scene(rt.time().unscaledDeltaTime))
            d.ui.draw(*notice, saveNotice.gui(), window.width(), window.height());
        if (rt.app().showFrameCounter)
            if (const sk::Scene* counter = frameCounter.scene(rt.time().unscaledDeltaTime))
                d.ui.draw(*counter, frameCounter.gui(), window.width(), window.height());
    };
}

// --drive: once the menu shows, on to the gameplay scene as the garage's DRIVE goes there, and
// from its first frame half throttle with the wheel turned. Until then no frame counts.
struct BenchDrive {
    bool on = false;
    bool requested = false;
    bool counting(sk::Runtime& runtime) {
        if (!on) return true;
        const SceneKind kind = GameView(runtime).sceneKind();
        if (kind == SceneKind::Menu && !requested) {
            runtime.loadScene(sceneNumber(SceneIndex::Gameplay));
            requested = true;
        }
        if (kind != SceneKind::Gameplay) return false;
        runtime.input().driving = sk::DrivingInput{0.5f, 0.f, 0.6f, 0.f};
        return true;
    }
};

// The frame loop and what it measured.
struct FrameLoop {
    sk::Runtime& runtime;
    desktop::Window& window;
    Drawing& drawing;
    desktop::InputBackend& input;
    RenderScale& renderScale;
    desktop::AudioOutput& audio;
    desktop::SaveNotice* saveNotice = nullptr; // where a screenshot taken says where it went
    std::vector<std::string> show;             // --show: objects switched on after the first second
    std::string dumpLayout;                    // --dump-layout: where the last frame's layout goes
    bool screenshotRun = false;
    int requestedQuality = -1; // --quality, or -1 for the saved level
    bool firstPicture = true;
    FocusPause focus;
    BenchDrive drive;
    std::vector<double> frameTimes;
    double firstFrame = 0.0; // ms from the process's start to the first picture shown
    bool running = true;

    FrameLoop(sk::Runtime& rt, desktop::Window& w, Drawing& d, desktop::InputBackend& in, RenderScale& scale, desktop::AudioOutput& a)
        : runtime(rt), window(w), drawing(d), input(in), renderScale(scale), audio(a) {}

    // The window's events of this frame: quit, full screen, focus, then the ads' and the game's.
    void pollEvents(int dw, int dh) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window.handle(), &ww, &wh);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            else if (e.type == SDL_WINDOWEVENT && !screenshotRun) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    input.releaseAll(runtime);
                    focus.lost(runtime);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    focus.gained(runtime);
                }
            }
            if (!drawing.ads.handle(e, runtime, dw, dh, ww, wh)) input.handle(e, runtime, dw, dh, ww, wh);
        }
    }

    // One frame, the run's `index`-th; `counted` frames counted before it. Returns whether this
    // one counts. `last` is the previous frame's start.
    bool frame(int index, int counted, int frameLimit, const std::string& screenshot, std::chrono::steady_clock::time_point& last,
               int& result) {
        const auto start = std::chrono::steady_clock::now();
        const int dw = window.width(), dh = window.height();
        // A full-screen ad takes the input from its first frame: what was held lets go.
        if (drawing.ads.beginFrame(runtime, dw, dh)) input.releaseAll(runtime);
        pollEvents(dw, dh);
        sk::Application& app = runtime.app();
        if (app.fullScreen != window.fullscreen()) window.toggleFullscreen();
        if (app.vSync != window.vsyncWanted()) window.setVSync(app.vSync);
        renderScale.update(app, dw, dh);
        input.beginFrame(runtime, dw, dh);
        // F11 and F12, or the keys the player chose for them.
        if (runtime.input().actionPressed(sk::Action::FullScreen)) {
            app.fullScreen = !app.fullScreen;
            runtime.prefs().setInt(keys::FullScreen, app.fullScreen ? 1 : 0);
        }
        const bool screenshotWanted = runtime.input().actionPressed(sk::Action::Screenshot);
        if (drawing.ads.capturing(runtime)) desktop::AdRenderer::withholdInput(runtime);
        escape(runtime);
        drawing.quality.configure(requestedQuality, runtime.prefs().getInt(keys::GraphicsQuality, -1), screenshotRun);
        drawing.renderer.setQuality(desktop::GraphicsQuality::worldFor(drawing.quality.level()));
        const bool counts = drive.counting(runtime);

        // A screenshot run steps a steady 60 Hz so that its picture is the same every time.
        const auto now = std::chrono::steady_clock::now();
        const float delta = screenshotRun ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
        last = now;
        if (index == 60) showAskedObjects();
        runtime.frame(delta);
        drawing.ads.afterFrame(runtime);
        if (!dumpLayout.empty() && counts && counted + 1 == frameLimit) {
            std::string error;
            if (!desktop::writeLayout(runtime.scene(), dw, dh, dumpLayout, error)) {
                std::fprintf(stderr, "Skidline: the layout could not be written: %s\n", error.c_str());
                result = 1;
            }
        }
        if (screenshotRun && counts && counted + 1 == frameLimit) {
            std::string error;
            if (!desktop::saveScreenshot(screenshot, dw, dh, error)) {
                std::fprintf(stderr, "Skidline: screenshot failed: %s\n", error.c_str());
                result = 1;
            }
        }
        if (screenshotWanted) saveScreenshotToPictures(dw, dh);
        window.swap();
        firstPicture = false;
        if (index == 0)
            firstFrame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart()).count();
        if (!drawing.world()) {
            std::fprintf(stderr, "Skidline: the drawing could not start (%s)\n", drawing.worldError.c_str());
            result = kNoWindow;
            running = false;
            return false;
        }
        audio.update(runtime.audio(), engineSound(runtime));
        if (counts)
            frameTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (drawing.renderer.lastView().valid && GameView(runtime).sceneKind() == SceneKind::Gameplay)
            drawing.quality.frameDrawn(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (app.quitRequested()) running = false;

        const int cap = frameCap(app, window);
        if (cap > 0 && !screenshotRun) std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / cap));
        return counts;
    }

    // Objects asked for on the command line come on after the scene's first second.
    void showAskedObjects() {
        for (const std::string& path : show) {
            if (sk::SceneObject* o = runtime.scene().find(path)) o->setActive(true);
            else std::fprintf(stderr, "Skidline: no object '%s' to show\n", path.c_str());
        }
    }

    // F12 (or the player's key): the picture goes to the player's pictures folder, and the
    // notice and stderr say where.
    void saveScreenshotToPictures(int dw, int dh) {
        std::string error;
        const std::string saved = desktop::saveScreenshotToPictures(dw, dh, error);
        if (saveNotice) {
            if (saved.empty()) saveNotice->show("Screenshot not saved: " + error);
            else saveNotice->show("Screenshot saved to " + saved, sk::Color{1.f}, desktop::SaveNotice::kShortSeconds);
        }
        std::fprintf(stderr, "Skidline: %s\n",
                     saved.empty() ? ("screenshot not saved: " + error).c_str() : ("screenshot saved to " + saved).c_str());
    }

    // Runs until the window closes, the game quits or the frame limit is reached (frames that
    // count: with --drive those of the gameplay scene); returns the exit code.
    int run(const LaunchOptions& options) {
        screenshotRun = !options.screenshot.empty();
        drive.on = options.drive;
        show = options.show;
        dumpLayout = options.dumpLayout;
        requestedQuality = options.quality;
        const int frameLimit = screenshotRun ? std::max(1, options.frames >= 0 ? options.frames : 60) : options.frames;
        int result = 0;
        auto last = std::chrono::steady_clock::now();
        for (int index = 0, counted = 0; running && (frameLimit < 0 || counted < frameLimit); ++index)
            if (frame(index, counted, frameLimit, options.screenshot, last, result)) ++counted;
        if (options.frames >= 0 || screenshotRun)
            std::printf("Skidline: %zu frames, median frame time %.2f ms, first frame %.0f ms after start, %d + %d draw calls, "
                        "render scale %.2f, graphics %s\n",
                        frameTimes.size(), median(frameTimes), firstFrame, drawing.renderer.lastDrawCalls(), drawing.ui.lastDrawCalls(),
                        desktop::GraphicsQuality::renderScale(drawing.quality.level(), renderScale.scale),
                        desktop::GraphicsQuality::name(drawing.quality.level()));
        return result;
    }
};

// The window, its drawing and the frame loop over a game set up on another thread. The game
// outlives the sound card, whose thread plays the game's clips, and both outlive the window.
int playInWindow(const LaunchOptions& options, std::shared_ptr<const sk::Registry> registry, std::future<desktop::SpriteAtlas>& sprites,
                 desktop::GlPreload& glPreload) {
    // The game comes up on another thread while this one opens the window and builds the
    // drawing's shaders and textures: neither touches the other's state, and the game's side
    // calls no SDL. Its scene loads once the window is there: the scene's components see the
    // window's size from their creation on.
    std::optional<GameSetup> game;
    RenderScale renderScale;
    desktop::AudioOutput audio;
    const bool sound = audio.open(options.mute);
    std::promise<std::optional<WindowSize>> windowSize;
    std::future<void> gameReady = std::async(std::launch::async, [&, size = windowSize.get_future()]() mutable {
        setUpGame(options, std::move(registry), sound, game, renderScale, std::move(size));
    });
    TellWindow tellWindow{windowSize};
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    desktop::Window window;
    std::string error;
    glPreload.finish();
    if (!window.open("Skidline", 1280, 720, options.fullscreen, error)) {
        tellWindow(std::nullopt);
        gameReady.get();
        std::fprintf(stderr, "Skidline: no window (%s)\n", error.c_str());
        return kNoWindow;
    }
    tellWindow(WindowSize{window.width(), window.height()});
    glPreload.release();
    Drawing drawing(sprites.get());
    const bool drawn = drawing.init(error);
    desktop::InputBackend input;
    if (drawn) input.openControllers();
    gameReady.get();
    if (!drawn) {
        std::fprintf(stderr, "Skidline: the drawing could not start (%s)\n", error.c_str());
        return kNoWindow;
    }
    GameSetup& setup = *game;
    sk::Runtime& runtime = setup.runtime();
    desktop::SaveNotice saveNotice(runtime);
    desktop::FrameCounter frameCounter(runtime);
    setup.onSaveNotice(
        [&saveNotice](const std::string& text) { saveNotice.show(text, text == GameSetup::kSavingAgain); });
    FrameLoop loop(runtime, window, drawing, input, renderScale, audio);
    loop.saveNotice = &saveNotice;
    drawEachFrame(runtime, drawing, window, input, renderScale, saveNotice, frameCounter, loop.firstPicture);
    const int result = loop.run(options);
    runtime.draw = nullptr;
    setup.onSaveNotice(nullptr);
    return result;
}

} // namespace

int runWindowed(const LaunchOptions& options, std::shared_ptr<const sk::Registry> registry) {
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
    const int result = playInWindow(options, std::move(registry), sprites, glPreload);
    SDL_Quit();
    return result;
}
