/*
 * Holds GLSL source text for four passes, each a vertex and a fragment stage. The world pair has
 * no version line of its own, so it compiles only once the version and the TEX, SHADOWS and LIGHTS
 * defines are put in front, with the same SHADOWS value in both stages because it decides whether
 * vShadow exists; the other pairs are complete as they stand. In the world fragment stage, main
 * sets glowTint before calling surface, which may replace it and may lower coverage, and main
 * reads both afterwards, so that order must stay. Sun shadows need the depth pass drawn first, and
 * the post pass needs the finished picture.
 */
#pragma once
// The world renderer's shader sources: the lit surfaces with their procedural textures, the sky,
// the sun's depth map and the pass that puts the world's picture on the window.

namespace desktop::shaders {

// Both world shaders come after a "#version" line and the defines TEX (the texture), SHADOWS
// and LIGHTS (0 or 1): a software renderer pays for every branch of a shader, taken or not, so
// each surface runs only the code of what lights it.
inline const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uExtent;
uniform float uDepthBias;
#if SHADOWS
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vShadow;
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vLocalNormal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vLocal = aPos * uExtent;
    vLocalNormal = aNormal;
#if SHADOWS
    // Where the sun's depth map saw this point, pushed a little along the normal so that a lit
    // surface does not shadow itself.
    vShadow = (uShadowMatrix * vec4(w.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0)).xyz;
#endif
    gl_Position = uViewProj * w;
    // Flat slabs lying in one plane: the upper layers win the depth test.
    gl_Position.z -= uDepthBias * gl_Position.w;
}
)";

// Textures are worked out from the surface's own metric coordinates, so they tile per metre
// whatever the object's size: no image files, no stretching.
// Compiled once per texture (TEX is defined in front), so that each surface runs only its own
// texture's code: a software renderer pays for every branch of a shader, taken or not.
inline const char* kWorldFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vLocalNormal;
#if SHADOWS
in vec3 vShadow;
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec2 uOffset;
uniform vec3 uExtent;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;       // from the sky, on surfaces facing up
uniform vec3 uGroundAmbient; // bounced off the ground, on surfaces facing down
uniform vec3 uCameraPos;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength; // 0: no sun shadows
uniform float uShadowTexel;
uniform int uShadowTaps;       // 1 or 4 filtered taps
// Local lights (lamps, head lights): xyz position and w range; xyz spot direction and w the
// cosine of the cone's half angle (-2 for a point light); colour times strength.
const int kMaxLights = 8;
uniform int uLightCount;
uniform vec4 uLightPos[kMaxLights];
uniform vec4 uLightAxis[kMaxLights];
uniform vec3 uLightTint[kMaxLights];
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

float hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
float vnoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}

// How much of this pixel the band a < x < b covers, smoothed over the pixel's footprint so
// that thin markings neither shimmer nor break up in the distance (they fade instead).
float band(float x, float a, float b) {
    float w = max(fwidth(x), 1e-4);
    return clamp(min(x - a, b - x) / w + 0.5, 0.0, 1.0) * clamp((b - a) / w, 0.0, 1.0);
}
// Fine detail of `cells` per metre fades out once a pixel spans more than a cell.
float detail(vec2 uv, float cells) { return clamp(1.5 - length(fwidth(uv)) * cells, 0.0, 1.0); }
// Distance from the nearest dash centre, dashes every `period` metres.
float dashes(float along, float period) { return abs(along - period * floor(along / period + 0.5)); }

vec3 asphalt(vec3 base, vec2 uv) {
    float a = (hash(floor(uv * 30.0)) - 0.5) * 0.12 * detail(uv, 30.0) + vnoise(uv * 0.4) * 0.12;
    return base * (0.94 + a);
}

// Grass: blotches in the world's own metres (so that neighbouring lawns match), with dry and
// lush patches.
vec3 grass(vec3 base) {
    vec2 w = vWorld.xz;
    float g = vnoise(w * 0.05) * 0.35 + vnoise(w * 0.35) * 0.3 + vnoise(w * 3.0) * 0.2 * detail(w, 3.0)
            + vnoise(w * 11.0) * 0.2 * detail(w, 11.0);
    float dry = smoothstep(0.55, 0.85, vnoise(w * 0.013 + 17.0));
    return base * mix(vec3(1.0), vec3(1.28, 1.12, 0.62), dry * 0.7) * (0.7 + 0.5 * g);
}

// What the emission lights, in what colour: the whole surface in its own hue, unless the texture
// says otherwise (window panes).
vec3 glowTint;
// How opaque the surface is beyond its colour's alpha (soft sprites).
float coverage = 1.0;

vec3 surface(vec3 base) {
    vec3 n = abs(vLocalNormal);
    vec2 uv; vec2 size;
    bool top = n.y >= n.x && n.y >= n.z;
    if (top) { uv = vLocal.xz; size = uExtent.xz; }
    else if (n.x >= n.z) { uv = vLocal.zy; size = uExtent.zy; }
    else { uv = vLocal.xy; size = uExtent.xy; }
    vec2 metres = uv; // before any scrolling
    uv += uOffset * 4.0;
    // Long flat things (roads, runways, tracks) run along their longer side.
    bool lengthwise = size.x <= size.y;
    float across = lengthwise ? metres.x : metres.y;
    float along = lengthwise ? uv.y : uv.x;
    float halfWidth = 0.5 * min(size.x, size.y);
    float halfLength = 0.5 * max(size.x, size.y);
    // A software renderer builds (and compiles) a triangle set-up for each set of shader inputs
    // it meets, at several milliseconds each: the plain surface reads the same inputs as the
    // textured ones, under a test that never holds (extents are never negative).
    if (TEX == 0 && uExtent.x < 0.0) return vLocal + vLocalNormal;
    if (TEX == 1) { // checker: stone flags of 2 m in two tones, a border of darker setts
        vec2 cell = floor(uv * 0.5);
        vec2 f = uv - 2.0 * cell;
        float tone = mix(1.0, 0.9, mod(cell.x + cell.y, 2.0)) * (0.95 + 0.1 * hash(cell));
        float joint = 1.0 - 0.3 * max(band(f.x, -1.0, 0.05), band(f.y, -1.0, 0.05)) * detail(uv, 8.0);
        float grain = 0.96 + 0.08 * vnoise(uv * 3.0) * detail(uv, 3.0);
        vec3 col = base * tone * joint * grain;
        if (top) {
            float edge = halfLength - max(abs(metres.x), abs(metres.y));
            col = mix(col, base * 0.7 * grain, band(edge, -1.0, 1.6));
        }
        return col;
    }
    if (TEX == 2) return grass(base);
    if (TEX == 3) return asphalt(base, uv);
    if (TEX == 4) { // road: white edge lines, dashed yellow centre line (3 m dashes every 6 m)
        vec3 col = asphalt(base, uv);
        if (!top) return col;
        float edge = band(halfWidth - abs(across), 0.35, 0.6);
        float centre = band(abs(across), -1.0, 0.12) * band(dashes(along, 6.0), -1.0, 1.5);
        col = mix(col, vec3(0.9), edge);
        return mix(col, vec3(0.95, 0.8, 0.2), centre);
    }
    if (TEX == 5) { // stripes, for barriers and ramps
        return mix(base, vec3(0.95), step(0.5, fract((uv.x + uv.y) * 0.5)));
    }
    if (TEX == 6) { // runway: edge lines and threshold bars at both ends
        vec3 col = asphalt(base, uv);
        if (!top) return col;
        float edge = band(halfWidth - abs(across), 1.0, 1.9);
        float fromEnd = halfLength - abs(along);
        float keys = band(fromEnd, 6.0, 36.0) * band(mod(abs(across) - 3.0, 3.6), 0.0, 1.8)
                   * band(abs(across), 3.0, halfWidth - 3.0);
        float bar = band(fromEnd, 48.0, 52.0) * band(abs(across), -1.0, halfWidth - 3.0);
        return mix(col, vec3(0.93), max(edge, max(keys, bar)));
    }
    if (TEX == 7) { // dirt: lumpy earth, pebbles, and tyre ruts along narrow tracks
        float d = vnoise(uv * 0.08) * 0.3 + vnoise(uv * 0.7) * 0.25 + vnoise(uv * 4.0) * 0.15 * detail(uv, 4.0);
        float pebble = smoothstep(0.7, 0.8, vnoise(uv * 5.0)) * detail(uv, 5.0);
        vec3 col = base * (0.72 + 0.5 * d) * (1.0 - 0.25 * pebble);
        if (top && halfLength > 3.0 * halfWidth) {
            float rut = band(abs(abs(across) - 1.0), -1.0, 0.35) * (0.6 + 0.4 * vnoise(vec2(along * 0.3, across)));
            col *= 1.0 - 0.28 * rut;
        }
        return col;
    }
    if (TEX == 8) { // windows: a grid of panes on the walls, floors 3.5 m, bays 4 m; a plain roof
        if (top) {
            glowTint = vec3(0.0);
            return base * (0.82 + 0.1 * vnoise(uv * 0.5));
        }
        float height = metres.y + 0.5 * size.y;
        float u = metres.x + 0.5 * size.x - 0.5 * mod(size.x, 4.0);
        float pane = band(mod(height, 3.5), 1.0, 2.7) * band(mod(u, 4.0), 0.8, 3.2)
                   * band(height, 0.9, size.y - 0.8) * band(u, 0.0, size.x - mod(size.x, 4.0));
        float h = hash(floor(vec2(u / 4.0, height / 3.5)));
        vec3 glass = mix(vec3(0.16, 0.22, 0.3), vec3(0.42, 0.52, 0.62), h);
        // At night the emission lights about two rooms in three, each a little warmer or paler.
        glowTint = pane * step(0.34, fract(h * 7.31)) * mix(vec3(1.0, 0.78, 0.45), vec3(1.0, 0.9, 0.7), fract(h * 3.7));
        return mix(base, glass, pane);
    }
    if (TEX == 9) { // soft puff: a round blob, densest in the middle, ragged at its rim
        vec2 p = vLocal.xy / max(uExtent.xy, vec2(1e-3)) * 2.0;
        float r = length(p) + 0.18 * (vnoise(p * 2.5 + uOffset * 7.0) - 0.5);
        coverage = clamp(1.0 - r, 0.0, 1.0);
        coverage *= coverage;
        return base * (0.9 + 0.15 * vnoise(p * 3.0 + uOffset * 5.0));
    }
    if (TEX == 10) { // pavement: a kerb of long granite stones, 4.5 m of flags in running bond, a lawn beyond
        if (!top) return base * vec3(1.12, 1.12, 1.1);
        float edge = min(0.5 * size.x - abs(metres.x), 0.5 * size.y - abs(metres.y));
        if (edge > 4.55) return grass(vec3(0.37, 0.55, 0.27));
        float kerb = band(edge, -1.0, 0.3);
        float row = floor(uv.y / 0.6);
        vec2 f = vec2(uv.x + 0.45 * mod(row, 2.0), uv.y);
        vec2 flag = floor(f / vec2(0.9, 0.6));
        vec2 in_ = f - flag * vec2(0.9, 0.6);
        float joint = max(band(in_.x, -1.0, 0.03), band(in_.y, -1.0, 0.03)) * detail(uv, 6.0);
        vec3 col = base * (0.94 + 0.09 * hash(flag)) * (1.0 - 0.22 * joint) * (0.93 + 0.1 * vnoise(uv * 0.3));
        // The lawn's edging: a row of darker setts.
        col = mix(col, base * 0.72, band(edge, 4.3, 4.6));
        return mix(col, base * 1.18, kerb);
    }
    if (TEX == 11) { // bays: a parking lane, asphalt with a white line between bays every 6.4 m
        vec3 col = asphalt(base, uv);
        if (!top) return col;
        return mix(col, vec3(0.88), band(dashes(along, 6.4), -1.0, 0.07) * band(abs(across), -1.0, halfWidth - 0.25));
    }
    if (TEX == 12) { // street: a stretch from one crossing's middle to the next, with the markings of both ends
        vec3 col = asphalt(base, uv);
        if (!top) return col;
        // Metres out from the crossing street's kerb (7 m from the crossing's middle); nearer,
        // the crossing itself: plain asphalt.
        float d = halfLength - abs(along) - 7.0;
        if (d < 0.0) return col;
        // A zebra of half-metre bars, then the stop line over the lane that comes towards the
        // crossing (traffic keeps right: the right of heading +z is +x, of heading +x is -z).
        float zebra = band(d, 1.5, 4.5) * band(mod(across + halfWidth, 1.0), 0.25, 0.75) * band(abs(across), -1.0, halfWidth - 0.6);
        float incoming = (lengthwise ? 1.0 : -1.0) * sign(along) * across;
        float stop = band(d, 5.2, 5.6) * band(incoming, 0.0, halfWidth - 0.6);
        float edge = band(halfWidth - abs(across), 0.35, 0.6);
        col = mix(col, vec3(0.92), max(max(zebra, stop), edge));
        // The centre line: unbroken for 10 m behind the stop line, dashed beyond.
        float line = d < 15.6 ? band(d, 5.6, 99.0) : band(dashes(along, 6.0), -1.0, 1.5);
        return mix(col, vec3(0.95, 0.8, 0.2), band(abs(across), -1.0, 0.12) * line);
    }
    return base;
}

#if SHADOWS
// The share of the sun's light that reaches this point: 1 in the open, less in shadow. Each tap
// compares and blends four texels, so the edges come out soft.
float sunLight() {
    vec3 p = vShadow;
    if (p.z >= 1.0 || any(greaterThan(abs(p.xy - 0.5), vec2(0.5)))) return 1.0;
    float lit;
    if (uShadowTaps > 1) {
        float o = 0.75 * uShadowTexel;
        lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-o, -o * 0.3), p.z)) + texture(uShadowMap, vec3(p.xy + vec2(o, o * 0.3), p.z))
                    + texture(uShadowMap, vec3(p.xy + vec2(o * 0.3, -o), p.z)) + texture(uShadowMap, vec3(p.xy + vec2(-o * 0.3, o), p.z)));
    } else {
        lit = texture(uShadowMap, p);
    }
    // The shadow fades out towards the edge of the map rather than ending on a line.
    vec2 edge = abs(p.xy - 0.5);
    float fade = clamp((0.5 - max(edge.x, edge.y)) * 10.0, 0.0, 1.0);
    return 1.0 - uShadowStrength * fade * (1.0 - lit);
}
#endif

#if LIGHTS
vec3 localLights(vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-3);
        float fall = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
        fall *= fall;
        float cone = uLightAxis[i].w < -1.5 ? 1.0 : smoothstep(uLightAxis[i].w, mix(uLightAxis[i].w, 1.0, 0.35), dot(-l, uLightAxis[i].xyz));
        // A little wraps round, so that the lit pool reads on walls and kerbs too.
        sum += uLightTint[i] * (fall * cone * (0.2 + 0.8 * max(dot(n, l), 0.0)));
    }
    return sum;
}
#endif

void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
#if SHADOWS
    float sunLit = sunLight();
    diffuse *= sunLit;
#else
    float sunLit = 1.0;
#endif
    vec3 ambient = mix(uGroundAmbient, uAmbient, 0.5 + 0.5 * n.y);
    glowTint = uColor.rgb / max(max(uColor.r, uColor.g), max(uColor.b, 0.001));
    vec3 albedo = surface(uColor.rgb);
    vec3 light = ambient + uLightColor * diffuse;
#if LIGHTS
    light += localLights(n);
#endif
    vec3 col = albedo * light + uEmission * glowTint;
#if TEX == 13 || TEX == 14
    // Glass (13) and car paint (14) mirror the sky, more so at a glancing angle, and catch a
    // highlight of the sun: glass all over, paint a little.
    vec3 toEye = normalize(uCameraPos - vWorld);
    vec3 mirrored = reflect(-toEye, n);
    float glancing = 1.0 - max(dot(n, toEye), 0.0);
    glancing *= glancing;
    vec3 skyseen = mix(uGroundAmbient * 0.5, uAmbient * 1.25 + uLightColor * 0.12, smoothstep(-0.15, 0.35, mirrored.y));
    float highlight = pow(max(dot(mirrored, -uLightDir), 0.0), TEX == 13 ? 60.0 : 30.0) * sunLit;
    if (TEX == 13) col = mix(col, skyseen, 0.22 + 0.5 * glancing) + uLightColor * highlight * 0.9;
    else col = mix(col, skyseen, 0.08 + 0.3 * glancing * glancing) + uLightColor * highlight * 0.3;
#endif
    if (uFog != 0) {
        float d = length(vWorld - uCameraPos);
        col = mix(col, uFogColor, clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0));
    }
    fragColor = vec4(col, uColor.a * coverage);
}
)";

// The direction from the camera through a point of the far plane, kept homogeneous
// (p.xyz - camera * p.w has the direction of p.xyz / p.w - camera), is linear across the
// screen: worked out at the corners and interpolated, it leaves each pixel a normalisation.
inline const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vDir;
void main() {
    vec4 p = uInvViewProj * vec4(aPos, 1.0, 1.0);
    vDir = (p.xyz - uCameraPos * p.w) * sign(p.w);
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

// Interpolation changes the length of vDir, so height is measured as y over length, the sine of
// the angle above the horizon. The factor 3 brings the full uSky colour in at a sine of 1/3, about
// 19 degrees up, and the lower clamp gives plain uHorizon for every direction at or below level.
// The square root makes the change quickest just above the horizon: for a direction of (0, 1, 10)
// the sine is about 0.1, t is 0.3 and the mix is already 55 percent uSky. The vertex stage puts
// the sky at depth 1, so against a buffer cleared to 1 a "less" depth test would reject it, while
// "less or equal" lets it through.
inline const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uSky;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    float t = clamp(vDir.y * inversesqrt(dot(vDir, vDir)) * 3.0, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uSky, sqrt(t)), 1.0);
}
)";


// The sun's depth map: only depth is written.
inline const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightModelViewProj;
void main() { gl_Position = uLightModelViewProj * vec4(aPos, 1.0); }
)";
// The body is empty because the depth comes from the rasteriser: with gl_FragDepth left unwritten,
// the fragment's own interpolated depth is stored. No colour output is declared, so nothing
// meaningful would reach a colour attachment. Colour, alpha and the world shader's coverage play
// no part here, so whatever is drawn through this pair casts a solid shadow in the shape of its
// triangles, even a surface that looks soft or see-through in the world pass. The push along the
// normal against self-shadowing is made in kWorldVertex when the map is looked up, so the depths
// stored here are the plain ones.
inline const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The world's picture onto the window: stretched to the window's size, and with anti-aliasing
// smoothed along its edges, where neighbouring pixels differ in brightness, by blending along
// the edge's direction (a fast approximate method that costs a handful of reads per pixel).
inline const char* kPostVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() {
    vUv = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";
// The contrast limit is an eighth of the brightest sample but at least 0.05, which takes over
// below a brightness of 0.4. The blend direction is the brightness gradient turned a quarter turn:
// with the west neighbour at 0 and the other four samples at 1, it is (0, 1), divided by 0.094 and
// clamped to 6 texels, so a reads one texel up and down and b adds reads at three. If b leaves the
// range of the five samples, its far reads have met something else, and a is used. The 1/128 floor
// prevents division by zero. Reads between texels need linear filtering on uImage to blend
// smoothly.
inline const char* kPostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uTexel; // one pixel of the world's picture
uniform int uSmooth;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec3 m = texelFetch(uImage, at, 0).rgb;
    if (uSmooth == 0) { fragColor = vec4(m, 1.0); return; }
    float lN = luma(texelFetch(uImage, at + ivec2(0, 1), 0).rgb), lS = luma(texelFetch(uImage, at - ivec2(0, 1), 0).rgb);
    float lE = luma(texelFetch(uImage, at + ivec2(1, 0), 0).rgb), lW = luma(texelFetch(uImage, at - ivec2(1, 0), 0).rgb);
    float lM = luma(m);
    float lo = min(lM, min(min(lN, lS), min(lE, lW)));
    float hi = max(lM, max(max(lN, lS), max(lE, lW)));
    // Flat areas (most of the picture) stay as they are.
    if (hi - lo < max(0.05, hi * 0.125)) { fragColor = vec4(m, 1.0); return; }
    // Along the edge: across the steeper change in brightness, blend with the neighbour
    // beyond the edge by how far this pixel stands from the middle of the two sides.
    vec2 uv = (vec2(at) + 0.5) * uTexel;
    vec2 dir = vec2(-((lN - lS)), (lE - lW));
    float reduce = max((lN + lS + lE + lW) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -6.0, 6.0) * uTexel;
    vec3 a = 0.5 * (texture(uImage, uv - dir * (1.0 / 6.0)).rgb + texture(uImage, uv + dir * (1.0 / 6.0)).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(uImage, uv - dir * 0.5).rgb + texture(uImage, uv + dir * 0.5).rgb);
    float lb = luma(b);
    fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

} // namespace desktop::shaders
