// Feeds arbitrary bytes to the content loader as a scene file, with the game's own checks and
// the shipped templates and data assets. A refused scene is fine; a crash, a leak or undefined
// behaviour is a fault.
#include "runner/AllTypes.h"
#include "gameplay/LevelRecords.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        sk::Log::setEnabled(false);
        return true;
    }();
    (void)ready;
    sk::Log::clear();
    sk::Runtime runtime{buildGameRegistry()};
    sk::ContentLoader loader(runtime, SKIDLINE_ASSETS_DIR);
    addLevelValidator(loader);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    runtime.loadSceneNow([&](sk::Scene& scene, std::string& e) { return loader.loadSceneText(text, "fuzz.json", scene, e); },
                         -1, &error);
    return 0;
}
