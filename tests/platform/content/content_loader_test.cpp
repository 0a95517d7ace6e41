// The content loader: what a good scene builds into, the message each kind of bad file gives,
// and that a refused scene never half-starts.
#include "runner/AllTypes.h"
#include "gameplay/LevelRecords.h"
#include "gameplay/checkpointhandler.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Render.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// A stand-in for the gameplay controller: level lists and a component reference.
class LevelHolderFixture : public sk::Component {
public:
    // An entry in these lists pairs a level record, leveldata, with the object that holds its
    // checkpoint chain, Checkpoints. The level rules check the two against each other.
    std::vector<driftlevels> drift;
    std::vector<parkinglevels> park;
    std::vector<checkpointslevels> chk;
    sk::Ref<sk::Text> label;
    // Names a template that is copied at run time with instantiate, unlike label, which must point
    // at an object already in the scene.
    sk::TemplateRef prefab;
    // Static, so it can still be read after a refused scene and its components are gone.
    static int created;
    void onCreate() override { ++created; }
    // These strings are the field names that scene files use. holder() writes them as they stand,
    // so a rename here has to be made there too, or the scenes are refused for an unknown field.
    static void describe(sk::Describe<LevelHolderFixture>& d) {
        d.field("drift", &LevelHolderFixture::drift)
            .field("park", &LevelHolderFixture::park)
            .field("chk", &LevelHolderFixture::chk)
            .field("label", &LevelHolderFixture::label)
            .field("prefab", &LevelHolderFixture::prefab);
    }
};
int LevelHolderFixture::created = 0;

// The game's classes and the holder.
std::shared_ptr<const sk::Registry> contentTypes() {
    auto r = std::make_shared<sk::Registry>();
    registerAllTypes(*r);
    // Registered under the very name holder() writes as the component type; otherwise the scenes
    // would be refused for naming an unknown class.
    r->add<LevelHolderFixture>("LevelHolderFixture");
    return r;
}

class Content : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "skidline-content-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        for (const char* sub : {"scenes", "templates", "data"}) fs::create_directories(dir_ / sub);
        // Rewards rise by 100 per drift record, so a test can tell which one it got. Drift and
        // checkpoint records ask for 2 checkpoints, exactly the length of the default chain in
        // levelScene, so cutting that chain to one is enough to have the scene refused.
        for (int i = 1; i <= 5; ++i) {
            write("data/D" + std::to_string(i) + ".json",
                  R"({"class": "LevelDrifting", "Duration": 90, "Checkpoint": 2, "TotalDriftPoints": 1000, "Reward": )" +
                      std::to_string(100 * i) + "}");
            write("data/P" + std::to_string(i) + ".json", R"({"class": "LevelParking", "Duration": 60, "Reward": 50})");
            write("data/C" + std::to_string(i) + ".json",
                  R"({"class": "LevelCheckpoint", "Duration": 60, "Totalcheckpoint": 2, "Reward": 50})");
        }
        // The loader reads from the temporary folder. The validator adds the game's level rules to
        // the general format checks, and install makes the runtime's loads by index go through
        // this loader, which load() relies on.
        loader_ = std::make_unique<sk::ContentLoader>(rt_, dir_);
        addLevelValidator(*loader_);
        loader_->install();
        LevelHolderFixture::created = 0;
        // This pointer is static too, and a course set enabled in an earlier test may have set it.
        checkpointhandler::instance.reset();
    }
    void TearDown() override {
        // Swaps in an empty scene while the loader and the folder still exist, so the test's
        // objects are gone before either of them is.
        rt_.loadSceneNow([](sk::Scene&, std::string&) { return true; });
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The stream is a temporary, so the file is flushed and closed before write returns, and a
    // load straight afterwards reads the whole text.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    // The holder component: three valid level lists on /Course unless `fields` replaces them.
    static std::string holder(std::map<std::string, std::string> fields = {}) {
        for (const auto& [name, prefix] : {std::pair<const char*, const char*>{"drift", "D"}, {"park", "P"}, {"chk", "C"}})
            if (!fields.count(name)) fields[name] = entries(prefix, 5);
        // Values are pasted in as raw JSON, so a string has to bring its own quotes, as in
        // R"("Gate")". A list the caller gave is kept, even an empty "[]", so a test can break one
        // list and leave the other two valid.
        std::string s = R"({"type": "LevelHolderFixture")";
        for (const auto& [k, v] : fields) s += ", \"" + k + "\": " + v;
        return s + "}";
    }
    // A scene with a course set "/Course" (the given chain) and the holder.
    static std::string levelScene(std::map<std::string, std::string> fields = {},
                                  const std::string& chain = R"(["./C1", "./C2"])") {
        // Course comes first and the holder second. The expected messages depend on that order: a
        // fault in the chain is reported under /objects/0, a fault in the level lists under
        // /objects/1.
        return R"({"objects": [
            {"name": "Course", "active": false, "components": [{"type": "checkpointhandler", "checkpoints": )" +
               chain + R"(}],
             "children": [{"name": "C1", "active": false}, {"name": "C2", "active": false}]},
            {"name": "Holder", "components": [)" + holder(std::move(fields)) + "]}]}";
    }
    // entries("D", 2) gives two objects naming D1 and D2, both with the same course. SetUp writes
    // five records of each kind, so n must stay within 5 for a list that is meant to load.
    static std::string entries(const std::string& prefix, int n, const std::string& course = "/Course") {
        std::string s = "[";
        for (int i = 1; i <= n; ++i)
            s += std::string(i > 1 ? ", " : "") + R"({"leveldata": ")" + prefix + std::to_string(i) +
                 R"(", "Checkpoints": ")" + course + "\"}";
        return s + "]";
    }

    // Goes through a file and the runtime rather than loadSceneText, so finding the scene by its
    // index and swapping it in are tested as well. Each call overwrites scene 0.
    bool load(const std::string& sceneText, std::string& error) {
        write("scenes/0.json", sceneText);
        return rt_.loadSceneNow(0, &error);
    }

    sk::Runtime rt_{contentTypes()};
    fs::path dir_;
    std::unique_ptr<sk::ContentLoader> loader_;
};

TEST_F(Content, BuildsObjectsComponentsReferencesAndDataAssets) {
    // The target ./Bar is relative to the object that holds the Button. The scene places this
    // template twice, and each copy has to resolve the path within its own tree.
    write("templates/Gate.json", R"({"name": "Gate", "tag": "gate", "components": [
        {"type": "Button", "onClick": [{"target": "./Bar", "component": "Button", "method": "Press"}]}],
        "children": [{"name": "Bar", "position": [0, 2, 0], "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]}]})");
    std::string error;
    // Holder names /Course, which is listed after it, so paths can be resolved only once the
    // objects they lead to are there. Gate A repeats the Button with one field to override the
    // template's; Gate B adds nothing and shows whether the template itself was altered.
    const std::string scene = R"({"name": "Test", "render": {"fog": false, "sky": "#ff0000"}, "objects": [
        {"name": "Canvas", "keepOnLoad": true, "children": [
            {"name": "Label", "components": [{"type": "Text", "text": "hi", "fontSize": 30, "alignment": "UpperLeft"}]}]},
        {"template": "Gate", "name": "Gate A", "position": [10, 0, 0], "rotation": [0, 90, 0],
         "components": [{"type": "Button", "interactable": false}]},
        {"template": "Gate", "name": "Gate B"},
        {"name": "Holder", "components": [)" + holder({{"label", R"("/Canvas/Label")"}, {"prefab", R"("Gate")"}}) + R"(]},
        {"name": "Course", "active": false, "components": [{"type": "checkpointhandler", "checkpoints": ["./C1", "./C2"]}],
         "children": [{"name": "C1", "active": false}, {"name": "C2", "active": false}]}]})";
    ASSERT_TRUE(load(scene, error)) << error;
    sk::Scene& s = rt_.scene();
    EXPECT_EQ(s.name, "Test");
    EXPECT_FALSE(s.render.fog);
    EXPECT_FLOAT_EQ(s.render.sky.r, 1.f);

    auto* label = s.find("/Canvas/Label")->getComponent<sk::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "hi");
    EXPECT_EQ(label->fontSize, 30);
    EXPECT_EQ(label->alignment, sk::TextAnchor::UpperLeft);
    EXPECT_TRUE(s.find("/Canvas")->keepOnLoad);

    // Each copy of the template is its own tree; its paths point into itself; overrides apply.
    sk::SceneObject* a = s.find("/Gate A");
    sk::SceneObject* b = s.find("/Gate B");
    ASSERT_TRUE(a && b);
    // Gate A gives no tag of its own, so this one comes from the template, while its name and
    // position are the scene's.
    EXPECT_EQ(a->tag, "gate");
    EXPECT_NEAR(a->position().x, 10.f, 1e-5f);
    EXPECT_FALSE(a->getComponent<sk::Button>()->interactable);
    EXPECT_TRUE(b->getComponent<sk::Button>()->interactable);
    // The click list is the template's, although Gate A's own Button entry names just
    // interactable: an override changes the fields it lists and leaves the rest.
    EXPECT_EQ(a->getComponent<sk::Button>()->onClick.calls.at(0).target.get(), a->find("Bar"));
    EXPECT_EQ(b->getComponent<sk::Button>()->onClick.calls.at(0).target.get(), b->find("Bar"));
    EXPECT_EQ(a->find("Bar")->getComponent<sk::MeshRenderer>()->mesh, sk::MeshKind::Cylinder);

    auto* holder = s.find("/Holder")->getComponent<LevelHolderFixture>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->label.get(), label);
    ASSERT_EQ(holder->drift.size(), 5u);
    // Index 2 is the third entry, D3, whose reward is 100 * 3.
    EXPECT_FLOAT_EQ(holder->drift[2].leveldata->Reward, 300.f);
    EXPECT_EQ(holder->drift[0].Checkpoints.get(), s.find("/Course"));
    // Two entries naming the same asset share the one record.
    EXPECT_EQ(holder->drift[0].leveldata->Duration, 90.f);

    // A template field copies at run time, fields set anew for each copy.
    ASSERT_TRUE(holder->prefab);
    // glm::quat takes w first, so these numbers mean no rotation.
    sk::SceneObject* c = s.instantiate(*holder->prefab, {0, 0, 5}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(c, nullptr);
    // The new copy's target is its own Bar, not the one under Gate A or Gate B.
    EXPECT_EQ(c->getComponent<sk::Button>()->onClick.calls.at(0).target.get(), c->find("Bar"));
}

// Each bad file gives the message naming file, pointer and what was expected.
TEST_F(Content, RefusesBadFilesWithFilePointerAndExpectation) {
    // Three files that fail in different ways: a value of the wrong type, a template that contains
    // itself, and a path that climbs out of its template. The messages name these files rather
    // than the scene that uses them, because that is where the mistake has to be corrected.
    write("data/Bad.json", R"({"class": "LevelDrifting", "Duration": "long"})");
    write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    write("templates/Escape.json", R"({"name": "E", "components": [{"type": "LevelHolderFixture", "label": "../X"}]})");
    // The message is a part to look for, not the whole text, so some cases start at the file name
    // and others at the JSON pointer. In the first case the text ends after 13 characters, which
    // puts the error at column 14; in the second, "tru" breaks off at the brace in column 26.
    struct Case {
        std::string scene;
        std::string message;
    } cases[] = {
        {R"({"objects": [)", "scenes/0.json: /objects/0: expected valid JSON (line 1, column 14)"},
        {R"({"objects": [{"name": tru}]})", "scenes/0.json: /objects/0/name: expected valid JSON (line 1, column 26)"},
        {R"({"objects": [{"position": [0, 1e999, 0]}]})",
         "scenes/0.json: /objects/0/position/1: expected a number within the range of a double, not '1e999'"},
        {R"([1, 2])", "scenes/0.json: /: expected a scene"},
        {R"({"objets": []})", "scenes/0.json: /objets: expected one of name, render, mixer, objects"},
        {R"({"objects": [{"nmae": "A"}]})", "scenes/0.json: /objects/0/nmae: expected one of name, tag"},
        {R"({"objects": [{"position": [1, 2]}]})", "/objects/0/position: expected an array of 3 numbers"},
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "scenes/0.json: /objects/0/components/0/type: expected a registered component class (no class 'Nope')"},
        {R"({"objects": [{"components": [{"type": "Text", "txet": "x"}]}]})",
         "/objects/0/components/0/txet: expected a field of Text (it has no field 'txet')"},
        {R"({"objects": [{"components": [{"type": "Text", "fontSize": "big"}]}]})",
         "/objects/0/components/0/fontSize: expected an integer"},
        {R"({"objects": [{"components": [{"type": "MeshRenderer", "mesh": "Cube"}]}]})",
         R"(/objects/0/components/0/mesh: expected one of "Box", "Cylinder")"},
        {R"({"objects": [{"components": [{"type": "Button", "onClick": [{"target": "/Missing", "component": "Button", "method": "Press"}]}]}]})",
         "/objects/0/components/0/onClick/0/target: expected an object path that exists ('/Missing' has no 'Missing')"},
        {R"({"objects": [{"components": [{"type": "Button", "onClick": [{"target": ".", "component": "Button", "method": "Nope"}]}]}]})",
         "/objects/0/components/0/onClick/0/method: expected a public method of Button"},
        {R"({"objects": [{"components": [{"type": "Button", "onClick": [{"target": ".", "component": "SceneObject", "method": "SetActive", "arg": "yes"}]}]}]})",
         "/objects/0/components/0/onClick/0/arg: expected an argument of the type SceneObject.SetActive takes"},
        {R"({"mixer": ["Music"], "objects": []})", "scenes/0.json: /mixer: expected an object of mixer groups"},
        {R"({"mixer": {"Music": 3}, "objects": []})",
         "scenes/0.json: /mixer/Music: expected the name of the group's exposed volume parameter"},
        // A component argument is an object path to an object that has one.
        {R"({"objects": [{"name": "A"}, {"components": [{"type": "MenuScreensController"}, {"type": "Button", "onClick": [{"target": ".", "component": "MenuScreensController", "method": "OpenScreens", "arg": "/A"}]}]}]})",
         "/objects/1/components/1/onClick/0/arg: expected a path to an object with a MenuScreen ('A' has none)"},
        {R"({"objects": [{"components": [{"type": "MenuScreensController"}, {"type": "Button", "onClick": [{"target": ".", "component": "MenuScreensController", "method": "OpenScreens", "arg": true}]}]}]})",
         "/objects/0/components/1/onClick/0/arg: expected an argument of the type MenuScreensController.OpenScreens takes"},
        {R"({"objects": [{"components": [{"type": "SceneObject"}]}]})",
         "/objects/0/components/0/type: expected"},
        {R"({"objects": [{"name": "A", "components": [{"type": "LevelHolderFixture", "label": "Canvas"}]}]})",
         "/objects/0/components/0/label: expected an object path (\"/A/B\" from the root"},
        {R"({"objects": [{"name": "A", "components": [{"type": "LevelHolderFixture", "label": "/A"}]}]})",
         "/objects/0/components/0/label: expected a path to an object with a Text ('A' has none)"},
        {R"({"objects": [{"components": [{"type": "LevelHolderFixture", "drift": [{"leveldata": "Nope"}]}]}]})",
         "/objects/0/components/0/drift/0/leveldata: expected an existing data asset ('Nope': no data/Nope.json)"},
        {R"({"objects": [{"components": [{"type": "LevelHolderFixture", "drift": [{"leveldata": "P1"}]}]}]})",
         "/objects/0/components/0/drift/0/leveldata: expected a LevelDrifting data asset ('P1' is a LevelParking)"},
        {R"({"objects": [{"components": [{"type": "LevelHolderFixture", "drift": [{"leveldata": "Bad"}]}]}]})",
         "data/Bad.json: /Duration: expected a number"},
        {R"({"objects": [{"template": "Nope"}]})",
         "scenes/0.json: /objects/0/template: expected an existing template ('Nope': no templates/Nope.json)"},
        {R"({"objects": [{"template": "Loop"}]})", "templates/Loop.json: /children/0/template: expected a template that does not contain itself"},
        {R"({"objects": [{"template": "Escape"}]})",
         "templates/Escape.json: /components/0/label: expected a path that stays inside this file"},
        {R"({"objects": [{"components": [{"type": "LevelHolderFixture", "prefab": "Nope"}]}]})",
         "/objects/0/components/0/prefab: expected an existing template ('Nope': no templates/Nope.json)"},
        // The game's own rules.
        {levelScene({{"drift", entries("D", 4)}}), "/objects/1/components/0/drift: expected at least 5 level entries (it has 4)"},
        {levelScene({{"park", "[]"}}), "/objects/1/components/0/park: expected at least 5 level entries (it has 0)"},
        {levelScene({{"drift", R"([{"leveldata": "D1", "Checkpoints": "/Course"}, {"leveldata": "D2"}, {}, {}, {}])"}}),
         "/objects/1/components/0/drift/1/Checkpoints: expected the path of a course set"},
        {levelScene({{"drift", R"([{"Checkpoints": "/Course"}, {}, {}, {}, {}])"}}),
         "/objects/1/components/0/drift/0/leveldata: expected a level record"},
        {levelScene({{"park", entries("P", 5, "/Holder")}}),
         "/objects/1/components/0/park/0/Checkpoints: expected an object with a checkpointhandler ('Holder' has none)"},
        {levelScene({}, R"(["./C1"])"),
         "/objects/1/components/0/drift/0/leveldata: expected a level asking for at most 1 checkpoints, the chain of 'Course' (it asks for 2)"},
        {levelScene({{"drift", entries("D", 5, "/Course2")}}, R"(["./C1"])"), "expected an object path that exists"},
        {levelScene({}, "[]"), "scenes/0.json: /objects/0/components/0/checkpoints: expected a chain of at least one checkpoint"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(load(c.scene, error)) << c.scene;
        // Searching for the pointer and the expectation makes sure the scene was refused for the
        // reason the case is about, not for some other slip in its text.
        EXPECT_NE(error.find(c.message), std::string::npos) << "scene: " << c.scene << "\n got: " << error
                                                            << "\n want: " << c.message;
    }
    // The good shape of the level scene loads, so the cases above fail for their own reason.
    std::string error;
    EXPECT_TRUE(load(levelScene(), error)) << error;
}

TEST_F(Content, RefusedSceneNeverHalfStarts) {
    std::string error;
    // Puts a valid scene in place first, so there is something running that a refused load could
    // damage.
    ASSERT_TRUE(load(R"({"name": "First", "objects": [{"name": "Keep", "components": [{"type": "Text", "text": "one"}]}]})", error))
        << error;
    LevelHolderFixture::created = 0;
    // Wrong at the last field: the holder before it must never be created.
    EXPECT_FALSE(load(R"({"name": "Second", "objects": [{"components": [{"type": "LevelHolderFixture"}]},
                                                        {"components": [{"type": "Text", "fontSize": true}]}]})",
                      error));
    // Whole and typed right, but against the game's rules: refused after building, still uncreated.
    EXPECT_FALSE(load(levelScene({{"chk", entries("C", 2)}}), error));
    // Covers both refusals above. The first scene fails on a field's type; the second is
    // well-formed, but its chk list has 2 entries where 5 are needed. onCreate ran in neither, so
    // components are started only after the checks have passed.
    EXPECT_EQ(LevelHolderFixture::created, 0);
    // The old scene and its object are still there, which means they are not torn down before the
    // new scene has been accepted.
    EXPECT_EQ(rt_.scene().name, "First");
    ASSERT_NE(rt_.scene().find("/Keep"), nullptr);
    EXPECT_TRUE(sk::Log::contains("Scene load refused"));
}

TEST_F(Content, SceneIndexTableAndMissingScene) {
    write("scenes/menu.json", R"({"name": "Menu", "objects": []})");
    // The position in this table is the scene's index, so index 1 means menu.json even though no
    // 1.json exists.
    write("scenes/index.json", R"(["0.json", "menu.json"])");
    std::string error;
    ASSERT_TRUE(rt_.loadSceneNow(1, &error)) << error;
    EXPECT_EQ(rt_.scene().name, "Menu");
    EXPECT_EQ(rt_.scene().buildIndex, 1);
    // 7 lies past the two entries of the table, so the loader falls back to the name 7.json.
    // Indexes 5 and 6 below depend on the same fallback.
    EXPECT_FALSE(rt_.loadSceneNow(7, &error));
    EXPECT_NE(error.find("scenes/7.json: /: expected a file (not found)"), std::string::npos) << error;
    // Something there that is no file is named for what it is.
    fs::create_directories(dir_ / "scenes" / "5.json");
    EXPECT_FALSE(rt_.loadSceneNow(5, &error));
    EXPECT_NE(error.find("scenes/5.json: /: expected a file (it is a folder)"), std::string::npos) << error;
    // The link leads to a device, which exists and can be opened, so a test for existence alone
    // would let it through. Removing the folder later deletes the link and not its target.
    fs::create_symlink("/dev/null", dir_ / "scenes" / "6.json");
    EXPECT_FALSE(rt_.loadSceneNow(6, &error));
    EXPECT_NE(error.find("scenes/6.json: /: expected a file (it is not a regular file)"), std::string::npos) << error;
    // A table naming a file that is not there is the table's error.
    write("scenes/index.json", R"(["0.json", "gone.json"])");
    EXPECT_FALSE(rt_.loadSceneNow(1, &error));
    // The pointer /1 is the place in the table, because the wrong name is written there; the scene
    // file itself has nothing to point into.
    EXPECT_NE(error.find("scenes/index.json: /1: expected the name of an existing scene file (no scenes/gone.json)"),
              std::string::npos)
        << error;
}

// Hostile input: deep nesting, huge numbers, odd types anywhere; a message, never a crash.
TEST_F(Content, OddInputGivesMessagesNotCrashes) {
    std::string deep;
    // Opens 200 objects, each inside the children of the last; the second loop closes them. A
    // reader that recursed without a limit could run out of stack on input like this.
    for (int i = 0; i < 200; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 200; ++i) deep += "]}";
    // Some of these are valid JSON with a wrong meaning: a target of ".." on a root object, which
    // has no parent, a rotation with four numbers, and a template name that climbs out of the
    // templates folder.
    const std::string inputs[] = {
        "", "null", "\"text\"", R"({"objects": [)" + deep + "]}", R"({"objects": {}})", R"({"objects": [null, 1]})",
        R"({"objects": [{"components": [{"type": "Text", "fontSize": 1e300}]}]})",
        R"({"objects": [{"layer": 99999999999999999999}]})",
        R"({"objects": [{"components": [{"type": "Button", "onClick": [{"target": "..", "component": "Button", "method": "Press"}]}]}]})",
        R"({"objects": [{"rotation": [0, 0, 0, 0]}]})",
        R"({"objects": [{"template": "../scenes/0"}]})",
    };
    for (const auto& text : inputs) {
        // A scene of its own for each input, so roots() below shows what the loader itself left
        // behind. Activation is deferred so that objects do not start while they are still being
        // built.
        sk::Scene scene(rt_);
        scene.deferActivation();
        std::string error;
        // The text is cut to 80 characters in the failure output because the deeply nested input
        // runs to thousands.
        EXPECT_FALSE(loader_->loadSceneText(text, "odd.json", scene, error)) << text.substr(0, 80);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(scene.roots().empty());
    }
}

} // namespace

// Every number is checked against its field: finite, within the C++ type's range, and not below
// zero where it counts, measures or pays; a message in the loader's usual form, never a cast.
TEST_F(Content, NumbersAreCheckedAgainstTheirFields) {
    // The limits are those of the C++ type: 1e39 is a valid double but past the float maximum of
    // about 3.4e38, and 2147483648 is one more than the largest 32-bit int. The cases without a
    // message, -3.4e38 and -2147483648, lie just inside, so a check that is too strict fails here
    // as well.
    struct Case {
        std::string component; // one component of the scene's only object
        std::string message;   // "" when the scene loads
    } cases[] = {
        {R"({"type": "JumpPointHandler", "jumpincrement": 1e39})",
         "/objects/0/components/0/jumpincrement: expected a finite number within the range of a 32-bit float"},
        {R"({"type": "JumpPointHandler", "jumpincrement": -3.4e38})", ""},
        {R"({"type": "CarController", "maxSteerAngle": 1e39})",
         "/objects/0/components/0/maxSteerAngle: expected a finite number within the range of a 32-bit float"},
        {R"({"type": "Text", "fontSize": 2147483648})", "/objects/0/components/0/fontSize: expected an integer from -2147483648 to 2147483647"},
        {R"({"type": "Text", "fontSize": 18446744073709551615})", "/objects/0/components/0/fontSize: expected an integer"},
        {R"({"type": "Text", "fontSize": -2147483648})", ""},
        {R"({"type": "Text", "color": [1, 1e39, 1, 1]})", "/objects/0/components/0/color: expected an array of 4 finite numbers"},
        {R"({"type": "Button", "onClick": [{"target": ".", "component": "SceneObject", "method": "SetActive", "arg": 1e39}]})",
         "/objects/0/components/0/onClick/0/arg: expected a finite number argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        std::string error;
        const bool ok = load(R"({"objects": [{"name": "A", "components": [)" + c.component + "]}]}", error);
        // The two sides must agree: a case without a message has to load, and a case with one has
        // to be refused.
        EXPECT_EQ(ok, c.message.empty()) << error;
        if (!c.message.empty()) {
            EXPECT_NE(error.find("scenes/0.json: " + c.message), std::string::npos) << error;
        }
    }
    // Object poses, and level records: a negative reward would take cash away, a negative
    // duration or count makes no level.
    std::string error;
    // 1e39 fits the double that JSON numbers are read into but not the float a position is stored
    // in, so it would become infinite if it were simply cast.
    EXPECT_FALSE(load(R"({"objects": [{"position": [0, 1e39, 0]}]})", error));
    EXPECT_NE(error.find("/objects/0/position: expected an array of 3 numbers, finite"), std::string::npos) << error;
    for (const char* field : {"Reward", "Duration", "TotalDriftPoints", "Checkpoint"}) {
        SCOPED_TRACE(field);
        // Writes the field a second time: the record already holds a valid value for it, and the
        // added -1 is what the load must refuse. Taking the fields in turn shows that each has its
        // own check.
        write("data/D1.json", std::string(R"({"class": "LevelDrifting", "Duration": 90, "Checkpoint": 2, "TotalDriftPoints": 1000, "Reward": 100, ")") +
                                  field + R"(": -1})");
        // A new loader has read nothing yet, so the rewritten D1.json comes from the disk. It is
        // also given no level validator, so the refusal comes from the loader's own field checks.
        sk::ContentLoader fresh(rt_, dir_);
        sk::Scene scene(rt_);
        EXPECT_FALSE(fresh.loadSceneText(levelScene(), "s.json", scene, error));
        EXPECT_NE(error.find(std::string("data/D1.json: /") + field + ": expected a number of 0 or more"), std::string::npos)
            << error;
    }
}

// Content that would expand without end is refused at load, and copies that keep copying stop
// at run time: a template may not spawn itself through any chain, and a scene has an object limit.
TEST_F(Content, SelfSpawningTemplatesAndOversizedScenesAreRefused) {
    // A course set copies its DestPrefab when it is enabled, so a template that names itself there
    // would go on copying itself at run time. Loop.json above is the other kind of cycle, where
    // the repeat stands in the children.
    auto courseSet = [](const std::string& name, const std::string& spawns) {
        return R"({"name": ")" + name + R"(", "components": [{"type": "checkpointhandler", "DestPrefab": ")" + spawns +
               R"(", "DestPos": "/"}]})";
    };
    write("templates/Self.json", courseSet("Self", "Self"));
    write("templates/PingA.json", courseSet("PingA", "PingB"));
    // PingB spawns PingA from a child and not from its root, so the search for cycles has to go
    // through a template's whole tree.
    write("templates/PingB.json", R"({"name": "PingB", "children": [)" + courseSet("Inner", "PingA") + "]}");
    // Ten wide, fifteen deep: 10^15 objects if nothing stopped it.
    write("templates/W0.json", R"({"name": "Leaf"})");
    // W1 expands to 1 + 10 objects, W2 to 1 + 10 + 100, and so on, while each file stays tiny. The
    // limit therefore has to apply during expansion; counting after W15 had been built would come
    // too late.
    for (int level = 1; level <= 15; ++level) {
        std::string children;
        for (int i = 0; i < 10; ++i) children += std::string(i ? ", " : "") + R"({"template": "W)" + std::to_string(level - 1) + "\"}";
        write("templates/W" + std::to_string(level) + ".json", R"({"name": "W", "children": [)" + children + "]}");
    }
    // For a cycle the message points at the field that closes it, which for PingA is in
    // PingB.json, and then lists the chain from its start. For W15 the limit is reached inside
    // nested templates, so the case looks for the wording without a pointer.
    const struct {
        std::string scene;
        std::string message;
    } cases[] = {
        {R"({"objects": [{"template": "Self"}]})",
         "templates/Self.json: /components/0/DestPrefab: expected a template that does not spawn itself ('Self' -> 'Self')"},
        {R"({"objects": [{"components": [{"type": "LevelHolderFixture", "prefab": "PingA"}]}]})",
         "templates/PingB.json: /children/0/components/0/DestPrefab: expected a template that does not spawn itself "
         "('PingA' -> 'PingB' -> 'PingA')"},
        {R"({"objects": [{"template": "W15"}]})", "expected at most 10000 objects once templates are expanded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string error;
        EXPECT_FALSE(load(c.scene, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string many = R"({"objects": [)";
    // The <= writes one object more than the limit. Indexes start at 0, so the first object too
    // many is number 10000, the one the message points at.
    for (std::size_t i = 0; i <= sk::kMaxSceneObjects; ++i) many += std::string(i ? "," : "") + "{}";
    std::string error;
    EXPECT_FALSE(load(many + "]}", error));
    EXPECT_NE(error.find("scenes/0.json: /objects/10000: expected at most 10000 objects"), std::string::npos) << error;
    EXPECT_TRUE(load(R"({"objects": [{"template": "W3"}]})", error)) << error; // 1,111 objects are fine

    // At run time a chain of copies stops at the depth limit with a log line.
    std::string chain;
    // Chain0 spawns Chain1, Chain1 spawns Chain2, and so on. No name repeats, so the search for
    // cycles accepts the chain and the run-time limit has to stop it. With a limit of 16, Chain0
    // to Chain17 spawn, more than may be nested. Each has a checkpoint C because the level rules
    // refuse an empty chain.
    for (int i = 0; i <= sk::Scene::kMaxSpawnDepth + 1; ++i)
        write("templates/Chain" + std::to_string(i) + ".json",
              R"({"name": "Chain", "components": [{"type": "checkpointhandler", "checkpoints": ["./C"], "DestPos": "/", )"
              R"("DestPrefab": "Chain)" + std::to_string(i + 1) + R"("}], "children": [{"name": "C", "active": false}]})");
    // Ends the chain with a template that spawns nothing. Without this file the last link would
    // name a missing template, and the load would be refused before anything was copied.
    write("templates/Chain" + std::to_string(sk::Scene::kMaxSpawnDepth + 2) + ".json", R"({"name": "End"})");
    // Emptied first, so that the search below can find only what this load writes.
    sk::Log::clear();
    const bool logWasOn = sk::Log::enabled();
    // Switching the log off does not keep it from recording: the contains below still finds the
    // line written meanwhile. The earlier setting is put back straight after the load, so later
    // tests are not affected.
    sk::Log::setEnabled(false);
    // Success is expected: reaching the depth limit ends the copying but is not an error of the
    // scene.
    EXPECT_TRUE(load(R"({"objects": [{"name": "Pose"}, {"template": "Chain0"}]})", error)) << error;
    sk::Log::setEnabled(logWasOn);
    EXPECT_TRUE(sk::Log::contains("copies nested 16 deep")) << error;
}
