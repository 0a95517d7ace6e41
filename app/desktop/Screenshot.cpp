/*
 * Copies the back buffer into memory, writes it as a PNG and works out the folder and file name
 * for a new shot. The function for the pictures folder resolves that folder from environment
 * variables and a config file, creates it, looks for an unused name and then calls the plain
 * capture. Failures come back as false or an empty string, with the reason in the error argument.
 * A GL context must be current, and the capture has to run before the buffers are swapped, because
 * the back buffer's contents are undefined after that.
 */
#include "Screenshot.h"

#include <epoxy/gl.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace desktop {

bool saveScreenshot(const std::string& file, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no size";
        return false;
    }
    // Both factors are widened before multiplying, so the byte count is not computed in int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Packs rows without padding. With GL's default alignment of 4, a row of 1001 pixels would
    // take 3004 bytes instead of 3003, and the read would run past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1); // OpenGL's rows run bottom-up
    if (!stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

namespace {

// A folder named in user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures" (only $HOME is expanded,
// as the file's own rules say; a relative path is taken from the home folder).
std::string picturesFromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        // rfind from position 0 is a prefix test, so commented-out lines are passed over. The
        // first match decides.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // substr(5) drops "$HOME" but keeps the slash: with home /home/a, $HOME/Pictures becomes
        // /home/a/Pictures.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        else if (!value.empty() && value.front() != '/') value = home + "/" + value;
        return value;
    }
    return {};
}

} // namespace

std::string screenshotFolder(const std::function<const char*(const char*)>& env) {
    const char* homeVar = env("HOME");
    const std::string home = homeVar && *homeVar ? homeVar : "/tmp";
    std::string pictures;
    if (const char* p = env("XDG_PICTURES_DIR"); p && p[0] == '/') pictures = p;
    if (pictures.empty()) {
        const char* config = env("XDG_CONFIG_HOME");
        const std::string configHome = config && config[0] == '/' ? std::string(config) : home + "/.config";
        pictures = picturesFromUserDirs(configHome + "/user-dirs.dirs", home);
    }
    // A pictures folder that is the home folder itself would scatter the shots; keep them apart.
    if (pictures.empty() || pictures[0] != '/') pictures = home + "/Pictures";
    return pictures + "/Skidline";
}

std::string saveScreenshotToPictures(int width, int height, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path folder = screenshotFolder([](const char* name) { return std::getenv(name); });
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return {};
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path file = folder / (std::string("skidline-") + stamp + ".png");
    // The name without a number is tried first. The overload taking ec does not throw, and a
    // lookup that fails ends the search as if the name were free.
    for (int n = 2; fs::exists(file, ec) && n < 1000; ++n) file = folder / (std::string("skidline-") + stamp + "-" + std::to_string(n) + ".png");
    if (!saveScreenshot(file.string(), width, height, error)) return {};
    return file.string();
}

} // namespace desktop
