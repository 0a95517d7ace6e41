// Level records as the game reads them: the saved level index rules, the mode catalogue and
// the course set's enable step, on scenes loaded from JSON.
#include "runner/AllTypes.h"
#include "gameplay/LevelRecords.h"
#include "gameplay/ModeCatalogue.h"
#include "base/SavedKeys.h"
#include "gameplay/checkpointhandler.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(LevelIndex, ReadClampsAndAdvanceStopsAtTheLastLevel) {
    auto prefs = sk::PreferenceStore::openInMemory();
    const char* key = keys::CurrentDriftLevel;
    // Fresh install: level 0, and reading creates nothing.
    EXPECT_EQ(LevelIndex::read(*prefs, key), 0);
    // Reading must not write the default back, so that a missing key can still be told from a
    // stored 0.
    EXPECT_FALSE(prefs->hasKey(key));

    // One step per completion up to 4, then it stays: level 4 is offered again.
    const int expected[] = {1, 2, 3, 4, 4, 4};
    for (int want : expected) {
        EXPECT_EQ(LevelIndex::advance(*prefs, key), want);
        EXPECT_EQ(prefs->getInt(key), want);
        EXPECT_EQ(LevelIndex::read(*prefs, key), want);
    }

    // A corrupt or hand-edited key never indexes out of range.
    struct Case {
        // The read value is clamped to 0 to 4. advance treats a negative number as level 0 and so
        // stores 1, but it leaves a number of 4 or more as it stands: 5 stays 5, and the largest
        // int is not pushed into overflow.
        int stored, read, afterAdvance;
    } cases[] = {{-7, 0, 1}, {-1, 0, 1}, {5, 4, 5}, {2147483647, 4, 2147483647}, {3, 3, 4}};
    for (const auto& c : cases) {
        prefs->setInt(key, c.stored);
        EXPECT_EQ(LevelIndex::read(*prefs, key), c.read) << c.stored;
        EXPECT_EQ(LevelIndex::advance(*prefs, key), c.afterAdvance) << c.stored;
    }
    // A key written under another type reads as level 0.
    prefs->setString(key, "3");
    EXPECT_EQ(LevelIndex::read(*prefs, key), 0);
}

TEST(ModeCatalogue, EveryKindOnceWithItsKeysAndNames) {
    ASSERT_EQ(ModeCatalogue::kinds.size(), 4u);
    const ModeInfo* drift = ModeCatalogue::find("drift");
    ASSERT_NE(drift, nullptr);
    EXPECT_STREQ(drift->levelKey, keys::CurrentDriftLevel);
    EXPECT_STREQ(drift->startEvent, "StartDriftLvl");
    EXPECT_STREQ(ModeCatalogue::find("checkpoint")->startEvent, "StartChekPointLvl");
    EXPECT_STREQ(ModeCatalogue::find("destruction")->levelKey, keys::CurrentDestructionLevel);
    // The briefing tag "park" and the kind "parking" are spelled differently. Pointers are
    // compared here, so both lookups must return the same catalogue entry and not an equal copy.
    EXPECT_EQ(ModeCatalogue::byBriefingTag("park"), ModeCatalogue::find("parking"));
    EXPECT_EQ(ModeCatalogue::find(ModeCatalogue::None), nullptr);
    EXPECT_EQ(ModeCatalogue::byBriefingTag("Untagged"), nullptr);
    EXPECT_EQ(keys::calendar(keys::LastReward, 0), "LastReward");
    // Calendar 0 uses the bare key, as the line above shows, while calendar 2 gets its number as a
    // suffix. Changing either form would orphan saved claims.
    EXPECT_EQ(keys::calendar(keys::LastRewardTime, 2), "LastRewardTime_2");
    EXPECT_EQ(keys::owned("Hatch"), "HatchOwned");
}

// The records the game ships: five per kind, reachable and harder as they go.
TEST(LevelRecords, ShippedRecordsLoadAndGrowHarder) {
    sk::Runtime rt{buildGameRegistry()};
    sk::ContentLoader loader(rt, SKIDLINE_ASSETS_DIR);
    // Starting from 0 makes the first record prove that its points and reward are positive; from
    // then on each record must beat the one before.
    float lastDrift = 0, lastReward = 0;
    for (int i = 1; i <= 5; ++i) {
        const sk::TypeInfo* type = nullptr;
        std::string error;
        auto d = std::static_pointer_cast<const LevelDrifting>(loader.loadAsset("DriftLevel" + std::to_string(i), type, error));
        ASSERT_TRUE(d) << error;
        // The cast above checks nothing at run time, so the class name is compared here.
        EXPECT_EQ(type->name, "LevelDrifting");
        EXPECT_GT(d->TotalDriftPoints, lastDrift);
        EXPECT_GT(d->Reward, lastReward);
        EXPECT_GT(d->Duration, 0.f);
        lastDrift = d->TotalDriftPoints;
        lastReward = d->Reward;
        for (const char* kind : {"ParkingLevel", "DestructionLevel", "CheckpointLevel"})
            EXPECT_TRUE(loader.loadAsset(kind + std::to_string(i), type, error)) << error;
    }
}

class CourseSet : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "skidline-course-XXXXXX").string();
        // mkdtemp overwrites the X's in tmpl with the name it chose, so tmpl is the real folder
        // only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "templates");
        std::ofstream(dir_ / "templates" / "Crates.json")
            << R"({"name": "Crates", "children": [{"name": "Crate", "position": [1, 0, 0]}]})";
        // Course is inactive, so loading leaves its enable step for the tests to trigger. DestPose
        // stands at x = 100 + 10 = 110 and z = 0, while Course is at x = 100 and z = 50, so a test
        // can tell whose pose the copied set takes.
        std::ofstream(dir_ / "scenes" / "0.json") << R"({"objects": [
            {"name": "Map", "position": [100, 0, 0], "children": [
              {"name": "Course", "active": false, "position": [0, 0, 50],
               "components": [{"type": "checkpointhandler", "StartPos": "./Start", "checkpoints": ["./C1", "./C2"],
                               "DestPrefab": "Crates", "DestPos": "../DestPose"}],
               "children": [{"name": "Start"}, {"name": "C1", "active": false}, {"name": "C2", "active": false}]},
              {"name": "DestPose", "position": [10, 0, 0], "rotation": [0, 90, 0]}]},
            {"name": "Plain", "active": false,
             "components": [{"type": "checkpointhandler", "checkpoints": ["./P1"]}],
             "children": [{"name": "P1", "active": false}]}]})";
        loader_ = std::make_unique<sk::ContentLoader>(rt_, dir_);
        addLevelValidator(*loader_);
        loader_->install();
        // The instance is static and outlives a test, so a leftover value would break the check
        // that loading alone sets none.
        checkpointhandler::instance.reset();
        std::string error;
        ASSERT_TRUE(rt_.loadSceneNow(0, &error)) << error;
    }
    void TearDown() override {
        rt_.loadSceneNow([](sk::Scene&, std::string&) { return true; });
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Declared before the loader, which is built on it: members are destroyed in reverse order, so
    // the loader goes first.
    sk::Runtime rt_{buildGameRegistry()};
    fs::path dir_;
    std::unique_ptr<sk::ContentLoader> loader_;
};

TEST_F(CourseSet, EnableArmsFirstCheckpointAndPlacesTheDestructibleSet) {
    sk::SceneObject* course = rt_.scene().find("/Map/Course");
    ASSERT_NE(course, nullptr);
    auto* set = course->getComponent<checkpointhandler>();
    EXPECT_FALSE(checkpointhandler::instance); // inactive course sets run no enable step

    // Activation runs the enable step at once: the set becomes the current instance, C1 is
    // switched on and the Crates template is copied under Course.
    course->setActive(true);
    EXPECT_EQ(checkpointhandler::instance.get(), set);
    EXPECT_TRUE(rt_.scene().find("/Map/Course/C1")->activeSelf());
    EXPECT_FALSE(rt_.scene().find("/Map/Course/C2")->activeSelf());
    sk::SceneObject* crates = set->DestObj.get();
    ASSERT_NE(crates, nullptr);
    EXPECT_EQ(crates->parent(), course);
    const glm::vec3 p = crates->position();
    // The copy is a child of Course but takes the world pose of DestPose, so z is 0 and not
    // Course's 50.
    EXPECT_NEAR(p.x, 110.f, 1e-4f);
    EXPECT_NEAR(p.z, 0.f, 1e-4f);
    EXPECT_NEAR(glm::dot(crates->rotation(), rt_.scene().find("/Map/DestPose")->rotation()), 1.f, 1e-4f);

    // Another course set enabled becomes the current one.
    rt_.scene().find("/Plain")->setActive(true);
    // Plain has neither a start position nor a destructible set, and it still becomes current.
    EXPECT_EQ(checkpointhandler::instance.get(), rt_.scene().find("/Plain")->getComponent<checkpointhandler>());

    // Switched off and on again (a new event of the level): first checkpoint armed again and a
    // fresh destructible set; the old set is the controller's to destroy.
    rt_.scene().find("/Map/Course/C1")->setActive(false);
    course->setActive(false);
    course->setActive(true);
    EXPECT_EQ(checkpointhandler::instance.get(), set);
    EXPECT_TRUE(rt_.scene().find("/Map/Course/C1")->activeSelf());
    ASSERT_TRUE(set->DestObj);
    // The first copy is still alive under Course, so the second cannot have reused its address.
    // That makes five children: Start, C1, C2 and the two copies.
    EXPECT_NE(set->DestObj.get(), crates);
    EXPECT_EQ(course->childCount(), 5u);
}

} // namespace
