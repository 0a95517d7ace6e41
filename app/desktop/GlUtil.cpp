/*
 * Builds shader programs and turns CPU images into mipmapped textures. An image goes through
 * addBoxMips, which touches no GL state, and then uploadTexture, which like buildProgram needs a
 * current context. Programs and textures belong to the caller, who deletes them.
 */
#include "GlUtil.h"

#include <vector>

namespace desktop {

namespace {
GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // A driver may report an empty log; one zeroed char still makes a terminated string.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The linked program keeps the attached shaders alive, so this only marks them: they go when
    // the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace desktop

namespace desktop {

// Needs level 0 in place and channels set, as each new level is averaged from the last one
// present.
void addBoxMips(TextureImage& image, int maxLevel) {
    const auto c = static_cast<std::size_t>(image.channels);
    // Works out the size of the last level, so a chain already begun is continued: 256 by 64 with
    // two levels goes on from 128 by 32.
    int w = image.width >> (image.levels.size() - 1), h = image.height >> (image.levels.size() - 1);
    // A side that reaches 1 stays there while the other shrinks: 8 by 2 gives 4 by 1, 2 by 1, 1 by
    // 1.
    while (static_cast<int>(image.levels.size()) <= maxLevel && (w > 1 || h > 1)) {
        const std::vector<unsigned char>& src = image.levels.back();
        const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        const auto sw = static_cast<std::size_t>(w);
        std::vector<unsigned char> dst(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * c);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                // On a side of 1 the same texel is read twice, so the sum still has four terms.
                const std::size_t x0 = static_cast<std::size_t>(x * (w > 1 ? 2 : 1)), x1 = w > 1 ? x0 + 1 : x0;
                const std::size_t y0 = static_cast<std::size_t>(y * (h > 1 ? 2 : 1)), y1 = h > 1 ? y0 + 1 : y0;
                for (std::size_t k = 0; k < c; ++k) {
                    // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11, where
                    // plain division would give 10 and darken level after level.
                    const unsigned sum = src[(y0 * sw + x0) * c + k] + src[(y0 * sw + x1) * c + k] + src[(y1 * sw + x0) * c + k] +
                                         src[(y1 * sw + x1) * c + k];
                    dst[(static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) + static_cast<std::size_t>(x)) * c + k] =
                        static_cast<unsigned char>((sum + 2) / 4);
                }
            }
        // src refers into levels, and push_back may move them, so it must not be used after this.
        image.levels.push_back(std::move(dst));
        w = nw;
        h = nh;
    }
}

GLuint uploadTexture(const TextureImage& image, GLenum wrap) {
    static constexpr GLenum kFormats[] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    static constexpr GLint kInternal[] = {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
    // channels must be 1 to 4; it picks the matching entry in both tables.
    const auto f = static_cast<std::size_t>(image.channels - 1);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without padding: a 2-texel RGB row has 6 bytes, and the default alignment of
    // 4 would step 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = image.width, h = image.height;
    for (std::size_t level = 0; level < image.levels.size(); ++level) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), kInternal[f], w, h, 0, kFormats[f], GL_UNSIGNED_BYTE,
                     image.levels[level].data());
        // Must halve just as addBoxMips does, or the sizes would not match the stored data.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit a chain cut short by maxLevel would count as incomplete and not be
    // sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(image.levels.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    return texture;
}

} // namespace desktop
