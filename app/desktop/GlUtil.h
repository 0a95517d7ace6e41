#pragma once
// Small OpenGL helpers shared by the world and interface renderers.
#include <epoxy/gl.h>

#include <string>

namespace desktop {

// Compiles and links a program; 0 with the driver's message in `error` on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

} // namespace desktop
