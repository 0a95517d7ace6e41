#pragma once
// Small OpenGL helpers shared by the world and interface renderers.
#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace desktop {

// Compiles and links a program; 0 with the driver's message in `error` on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// An image of 8-bit channels (1 to 4) with its mip levels, level 0 first, each half the size of
// the one before. Made on the CPU, so that it can be prepared away from the GL thread.
struct TextureImage {
    int width = 0, height = 0, channels = 1;
    std::vector<std::vector<unsigned char>> levels;
};

// Appends box-filtered levels until `maxLevel` (or a 1-texel side): far quicker than a software
// driver's own glGenerateMipmap (about 100 ms for the interface's atlas).
void addBoxMips(TextureImage& image, int maxLevel);

// Uploads every level into a new texture, filtered GL_LINEAR_MIPMAP_LINEAR, and leaves it bound
// to the active unit.
GLuint uploadTexture(const TextureImage& image, GLenum wrap);

} // namespace desktop
