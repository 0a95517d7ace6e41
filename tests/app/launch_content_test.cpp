// Where a run finds its content: --assets, the installed tree beside the program, the source tree.
#include "runner/Launch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ContentLocation : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("skidline-content-test-" + std::to_string(getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path content(const fs::path& dir) {
        fs::create_directories(root_ / dir / "scenes");
        std::ofstream(root_ / dir / "scenes" / "0.json") << "{}";
        return root_ / dir;
    }
    fs::path root_;
};

TEST_F(ContentLocation, EachPlaceInTurnAndWhereItLookedWhenNoneHoldsIt) {
    const fs::path program = root_ / "prefix" / "bin" / "skidline";
    const fs::path installed = root_ / "prefix" / "share" / "skidline";
    const fs::path source = root_ / "src" / "assets";
    std::vector<std::string> looked;

    // Nothing anywhere: both places named.
    EXPECT_TRUE(findContent({}, program, source, looked).empty());
    EXPECT_EQ(looked, (std::vector<std::string>{installed.string(), source.string()}));

    // A build run: the source tree's.
    content("src/assets");
    EXPECT_EQ(findContent({}, program, source, looked), source);

    // Installed beside the program, it wins over the source tree.
    content("prefix/share/skidline");
    EXPECT_EQ(findContent({}, program, source, looked), installed);

    // --assets wins over both, and when it is wrong nothing else is tried.
    EXPECT_EQ(findContent(content("mine"), program, source, looked), root_ / "mine");
    EXPECT_TRUE(findContent(root_ / "nowhere", program, source, looked).empty());
    EXPECT_EQ(looked, (std::vector<std::string>{(root_ / "nowhere").string()}));

    // A folder without the start-up scene is not content.
    fs::create_directories(root_ / "empty");
    EXPECT_TRUE(findContent(root_ / "empty", program, source, looked).empty());
}

TEST(LaunchFlags, VersionIsAFlagOfItsOwn) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(parseLaunchOptions({"--version"}, o, error)) << error;
    EXPECT_TRUE(o.version);
    EXPECT_EQ(versionLine().rfind("Skidline ", 0), 0u);
}

} // namespace
