/*
 * Reads the back buffer into memory and writes it out as an RGB PNG, reporting failure through the
 * error string. It needs a current OpenGL context and must run before the buffers are swapped.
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

#include <vector>

namespace desktop {

bool saveScreenshot(const std::string& file, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no size";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Rows must be tightly packed to fit the vector: under the default alignment of 4, a
    // 1366-pixel row of 4098 bytes would take 4100 and the read would run past the end.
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

} // namespace desktop
