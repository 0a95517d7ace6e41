// Engine services: links, widgets, audio, transforms.
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/epsilon.hpp>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <gtest/gtest.h>

namespace {

TEST(Application, OpensOnlyWebLinksAndPassesThemAsOneArgument) {
    sk::Application app;
    std::vector<std::vector<std::string>> started;
    // Stands in for starting a process, so the test opens nothing and can inspect the argument
    // lists.
    app.launcher = [&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    };
    // Full of characters that a shell would act on. The link must arrive unchanged as a single
    // argument, so no shell may take part in between.
    const std::string tricky = "https://example.org/a b;$(touch /tmp/x)&c='d'";
    EXPECT_TRUE(app.openURL(tricky));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(app.openURL("HTTP://example.org"));
    // The last entry starts with an accepted scheme and the link above may hold spaces, so the
    // line break is what gets it refused.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "market://details?id=x", "no scheme",
                            "https://ok.example\nrm -rf /"})
        EXPECT_FALSE(app.openURL(bad)) << bad;
    // Only the two accepted links reached the launcher. The assertion also stops the test before
    // started[0] is read from an empty list.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", tricky}));
}

// The system's opener exits at once; each one is reaped, however many links are opened.
TEST(Application, EveryOpenerStartedIsReaped) {
    sk::Application app;
    // A command that exits at once and ignores its argument. With no launcher set, real child
    // processes are started.
    app.opener = "true";
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(app.openURL("https://example.org/" + std::to_string(i)));
    // Children of this process: still running, or exited and never waited for (zombies).
    auto children = [](bool zombiesOnly) {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            std::ifstream in(e.path() / "stat");
            std::string stat;
            // Entries without a stat file are skipped, and so is a process that ends between the
            // listing and the read.
            if (!in || !std::getline(in, stat)) continue;
            // The line reads "pid (name) state ppid ...", and the name may itself hold spaces or
            // brackets. Searching from the right finds the true end: "42 (a) b) S 7" leaves "S 7".
            const auto close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 2));
            char state = 0;
            long ppid = 0;
            rest >> state >> ppid;
            // Adds 1 or 0. A line that could not be parsed leaves ppid at 0, which never matches
            // this process.
            n += ppid == static_cast<long>(getpid()) && (!zombiesOnly || state == 'Z');
        }
        return n;
    };
    // The openers exit at once and their waiters reap them; wait as long as a slow machine
    // needs for every child to be gone (a child still running is not a zombie yet).
    for (int i = 0; i < 3000 && children(false) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait gives up after 3000 rounds of 10 ms, about 30 s. Zombies are checked apart from the
    // total, so a failure shows whether a child was left unreaped or is still running.
    EXPECT_EQ(children(true), 0);
    EXPECT_EQ(children(false), 0);
}

TEST(Application, ClockCanBeSetAndMoved) {
    sk::Application app;
    const auto t = std::chrono::sys_days{std::chrono::year{2030} / 1 / 1};
    app.setClock(t);
    app.moveClock(std::chrono::hours(25));
    // The clock may run on between the calls, so the result is compared within a few seconds
    // rather than exactly. 25 hours also carries the date into the next day.
    const auto diff = app.now() - (t + std::chrono::hours(25));
    EXPECT_LT(std::chrono::abs(diff), std::chrono::seconds(5));
}

TEST(Widgets, ButtonClicksOnlyWhenShownAndInteractable) {
    sk::Runtime rt;
    sk::SceneObject* panel = rt.scene().createObject("Panel");
    auto* button = rt.scene().createObject("Go", panel)->addComponent<sk::Button>();
    int clicks = 0;
    const int id = button->onClick.addListener([&] { ++clicks; });
    EXPECT_TRUE(button->click());
    button->interactable = false;
    EXPECT_FALSE(button->click());
    button->interactable = true;
    // The button's own settings are untouched; being hidden through its parent is enough to refuse
    // the click.
    panel->setActive(false);
    EXPECT_FALSE(button->click());
    panel->setActive(true);
    button->onClick.removeListener(id);
    // The result tells whether the button accepted the click, not whether anybody was listening.
    // The count therefore stays at 1 from the first click.
    EXPECT_TRUE(button->click());
    EXPECT_EQ(clicks, 1);
}

TEST(Widgets, SliderClampsAndNotifiesOnChangeOnly) {
    sk::Runtime rt;
    auto* slider = rt.scene().createObject("S")->addComponent<sk::Slider>();
    slider->maxValue = 100.f;
    std::vector<float> seen;
    slider->addListener([&](float v) { seen.push_back(v); });
    // 150 is clamped to 100 and reported. Setting 100 again changes nothing and stays silent, and
    // -3 is clamped to 0 and reported, which gives the two values seen.
    slider->setValue(150.f);
    slider->setValue(100.f);
    slider->setValue(-3.f);
    EXPECT_EQ(seen, (std::vector<float>{100.f, 0.f}));
    EXPECT_FLOAT_EQ(slider->value(), 0.f);
}

TEST(Widgets, TextKeepsColourTagsAndStripsThemForReading) {
    sk::Text t;
    t.text = "<color=#ffcc00>Great</color> Drift <b>x2</b>";
    // Only the tags go; the words and the spaces between them stay, and the text field keeps its
    // markup.
    EXPECT_EQ(t.plainText(), "Great Drift x2");
}

TEST(Audio, ListenerPauseSparesSourcesThatIgnoreIt) {
    sk::Runtime rt;
    auto clip = std::make_shared<sk::AudioClip>(sk::AudioClip{"tone", 1.f, 44100, {}});
    auto* music = rt.scene().createObject("Music")->addComponent<sk::AudioSource>();
    auto* ui = rt.scene().createObject("Ui")->addComponent<sk::AudioSource>();
    music->clip = clip;
    music->loop = true;
    ui->clip = clip;
    ui->ignoreListenerPause = true;
    music->play();
    ui->play();
    rt.audio().listenerPaused = true;
    // Half a second passes on the pause. The ui source moves to about 0.5 s of its one-second
    // clip, while the music does not move at all.
    for (int i = 0; i < 30; ++i) rt.frame(1.f / 60.f);
    EXPECT_NEAR(music->playbackPosition(), 0.0, 1e-9);
    EXPECT_GT(ui->playbackPosition(), 0.4);
    EXPECT_FALSE(music->audible(rt.audio()));
    rt.audio().listenerPaused = false;
    // Another 1.5 s takes the ui source past the end of its clip, and the looping music past one
    // full round.
    for (int i = 0; i < 90; ++i) rt.frame(1.f / 60.f);
    EXPECT_TRUE(music->isPlaying()) << "music loops";
    EXPECT_FALSE(ui->isPlaying()) << "a one-off clip ends";
}

TEST(Audio, MixerGroupsFollowTheirDecibelParameters) {
    sk::AudioMixer mixer;
    // Each group is tied to a parameter by name, and its gain is derived from that parameter's
    // value.
    mixer.groups = {{"Music", "MusicVol"}, {"Sfx", "SfxVol"}};
    mixer.expose("MusicVol", 0.f);
    mixer.expose("SfxVol", 0.f);
    // A parameter must be exposed before it can be set; an unknown name is refused.
    EXPECT_FALSE(mixer.setFloat("Unknown", 3.f));
    mixer.setFloat("MusicVol", -20.f);
    mixer.setFloat("SfxVol", -std::numeric_limits<float>::infinity());
    // Decibels become a linear factor as 10^(dB/20): -20 gives 0.1, and minus infinity gives
    // exactly 0. A group the mixer does not know plays at full gain.
    EXPECT_NEAR(mixer.groupGain("Music"), 0.1f, 1e-6f);
    EXPECT_EQ(mixer.groupGain("Sfx"), 0.f);
    EXPECT_EQ(mixer.groupGain("Other"), 1.f);
}

TEST(Transform, WorldPoseComposesThroughParentsAndReparentKeepsIt) {
    sk::Runtime rt;
    sk::SceneObject* p = rt.scene().createObject("P");
    p->setLocalPosition({10, 0, 0});
    // A quarter turn about +Y takes +Z to +X. The child's offset (0, 0, 1) becomes (1, 0, 0),
    // which lands it at (11, 0, 0), and its forward axis, +Z locally, points along +X.
    p->setLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    sk::SceneObject* c = rt.scene().createObject("C", p);
    c->setLocalPosition({0, 0, 1});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(c->position(), glm::vec3(11, 0, 0), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(c->forward(), glm::vec3(1, 0, 0), 1e-5f)));
    // Without a parent the local pose is the world pose, so it has to be rewritten for the child
    // to stay at (11, 0, 0).
    c->setParent(nullptr);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(c->position(), glm::vec3(11, 0, 0), 1e-5f)));
    EXPECT_EQ(rt.scene().find("/C"), c);
}

} // namespace
