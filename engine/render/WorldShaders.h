#pragma once
// GLSL sources of the 3D passes, in the common subset of GLSL 3.30 core and
// GLSL ES 3.00 (GlProgram adds the version line). Lighting is flat: the
// fragment shader takes each face's normal from the screen-space derivatives
// of its world position, so every triangle is one shade whatever the model
// matrix (non-uniform scales included).
//
// The fragment shaders are what a frame's time goes to on a software
// rasteriser (every pixel of the city runs the mesh shader), so each pass is
// compiled per variant instead of branching per pixel: WorldPass puts
// `#define FOG_MODE n` (0 off, 1 linear, 2 exponential, 3 exponential
// squared) and, for the mesh shader, `#define SHADOW_MAP 0|1` and
// `#define LIT 0|1` in front of the body.
#include <string_view>

namespace ish::shaders {

// Shared by every pass that fades into the fog. u_fog: linear, the amount is
// clamp(d * x + y) (x = 1 / (end - start), y = -start * x); exponential, x is
// the density.
inline constexpr std::string_view kFog = R"(
uniform vec4 u_fog_colour;
uniform vec2 u_fog;
float fog_amount(float d) {
#if FOG_MODE == 1
    return clamp(d * u_fog.x + u_fog.y, 0.0, 1.0);
#elif FOG_MODE == 2
    return 1.0 - exp(-u_fog.x * d);
#elif FOG_MODE == 3
    float k = u_fog.x * d;
    return 1.0 - exp(-k * k);
#else
    return 0.0;
#endif
}
)";

inline constexpr std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec4 a_emissive;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec4 i_colour;
layout(location = 9) in vec4 i_emissive;
layout(location = 10) in vec4 i_uv;
uniform mat4 u_view_projection;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_colour;
out vec4 v_emissive;  // rgb added after lighting; a: 1 where the picture's alpha is a glow mask, else 0
#if SHADOW_MAP
uniform mat4 u_shadow_matrix;
// The shadow map's texture coordinates and depth. The sun's view is
// orthographic, so w is 1 and nothing needs dividing per pixel.
out vec3 v_shadow;
#endif
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_uv = a_uv * i_uv.xy + i_uv.zw;
    v_colour = a_colour * i_colour;
    v_emissive = vec4(a_emissive.rgb + i_emissive.rgb, step(0.5, max(a_emissive.a, i_emissive.a)));
#if SHADOW_MAP
    v_shadow = (u_shadow_matrix * world).xyz;
#endif
    gl_Position = u_view_projection * world;
}
)";

// Without branches that differ between pixels: a software rasteriser runs
// both sides of such a branch for every group of pixels anyway.
inline constexpr std::string_view kMeshFragment = R"(
in vec3 v_world;
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_emissive;
uniform sampler2D u_picture;
uniform int u_has_picture;
uniform vec3 u_light_direction;
uniform vec3 u_light_colour;
uniform vec3 u_ambient;
uniform vec3 u_camera_position;
out vec4 o_colour;
#if SHADOW_MAP
in vec3 v_shadow;
uniform float u_shadow_strength;
uniform sampler2DShadow u_shadow_map;
// 1 in the sun, 0 in the static city's shadow. One filtered tap (the
// comparison is filtered over 2 × 2 texels): soft enough edges at a quarter
// of the cost of four taps. Outside the map's square, and past its far
// side, nothing is known to shade the point: lit.
float sun_visible() {
    vec2 edge = abs(v_shadow.xy - 0.5);
    float inside = step(max(edge.x, edge.y), 0.4999) * step(v_shadow.z, 0.9999);
    return 1.0 - inside * (1.0 - texture(u_shadow_map, v_shadow));
}
#endif
void main() {
    // Pictures are stored top row first; a mesh's v runs up the picture.
    // Without one the picture is plain white.
    vec4 t = vec4(1.0);
    if (u_has_picture != 0) t = texture(u_picture, vec2(v_uv.x, 1.0 - v_uv.y));
    // With a glow mask the picture's alpha says where the emitted light is
    // (lit windows), not where the surface is see-through; a glowing
    // surface without a picture lets out no light of its own.
    float mask = v_emissive.a;
    float glow = 1.0 - mask * t.a;
    float alpha = v_colour.a * mix(t.a, 1.0, mask);
    vec3 rgb = v_colour.rgb * t.rgb;
#if LIT
    vec3 n = normalize(cross(dFdy(v_world), dFdx(v_world)));
    float sun = max(dot(n, -u_light_direction), 0.0);
#if SHADOW_MAP
    sun *= 1.0 - u_shadow_strength * (1.0 - sun_visible());
#endif
    rgb *= u_ambient * (0.82 + 0.18 * n.y) + u_light_colour * sun;
#endif
    rgb += v_emissive.rgb * glow;
#if FOG_MODE != 0
    rgb = mix(rgb, u_fog_colour.rgb, fog_amount(distance(v_world, u_camera_position)));
#endif
    o_colour = vec4(rgb, alpha);
}
)";

// Depth only, for the sun's shadow map.
inline constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
uniform mat4 u_view_projection;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    gl_Position = u_view_projection * world;
}
)";

inline constexpr std::string_view kDepthFragment = R"(
out vec4 o_colour;
void main() { o_colour = vec4(1.0); }
)";

// A triangle over the whole screen at the far plane; drawn after the opaque
// world with a less-or-equal depth test, so only uncovered pixels pay for it.
// The view ray is worked out at the corners: the points of the far plane are
// an affine function of the screen position, so interpolating them is exact.
inline constexpr std::string_view kSkyVertex = R"(
uniform mat4 u_inverse_projection;
uniform mat3 u_view_to_world;
out vec3 v_ray;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 eye = u_inverse_projection * vec4(p, 1.0, 1.0);
    v_ray = u_view_to_world * (eye.xyz / eye.w);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr std::string_view kSkyFragment = R"(
in vec3 v_ray;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_tint;
uniform int u_has_picture;
uniform sampler2D u_picture;
uniform float u_rotation;  // radians
uniform int u_sun;
uniform vec3 u_sun_direction;  // toward the sun
uniform vec3 u_sun_colour;
out vec4 o_colour;
void main() {
    vec3 dir = normalize(v_ray);
    vec3 rgb;
    if (u_has_picture != 0) {
        float a = atan(dir.x, dir.z) - u_rotation;
        vec2 uv = vec2(fract(a / 6.28318531 + 0.5), 0.5 - asin(clamp(dir.y, -1.0, 1.0)) / 3.14159265);
        rgb = texture(u_picture, uv).rgb;
    } else {
        // Up: horizon to top with the height to the power 0.6; down: to the
        // ground colour with the power 0.4. One power for either side.
        bool up = dir.y >= 0.0;
        float t = pow(abs(dir.y), up ? 0.6 : 0.4);
        rgb = mix(u_horizon, up ? u_top : u_ground, t);
    }
    rgb *= u_tint;
    if (u_sun != 0) {
        float s = max(dot(dir, u_sun_direction), 0.0);
        float s2 = s * s;
        float s8 = s2 * s2;
        s8 *= s8;
        float s24 = s8 * s8 * s8;
        rgb += u_sun_colour * (smoothstep(0.9985, 0.9992, s) * 0.8 + s24 * 0.18);
    }
    o_colour = vec4(rgb, 1.0);
}
)";

inline constexpr std::string_view kBlobVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_centre;  // xyz, opacity
layout(location = 2) in vec2 i_radius;
uniform mat4 u_view_projection;
out vec2 v_corner;
out float v_opacity;
out vec3 v_world;
void main() {
    vec3 w = i_centre.xyz + vec3(a_corner.x * i_radius.x, 0.03, a_corner.y * i_radius.y);
    v_corner = a_corner;
    v_opacity = i_centre.w;
    v_world = w;
    gl_Position = u_view_projection * vec4(w, 1.0);
}
)";

inline constexpr std::string_view kBlobFragment = R"(
in vec2 v_corner;
in float v_opacity;
in vec3 v_world;
uniform vec3 u_camera_position;
out vec4 o_colour;
void main() {
    float r = length(v_corner);
    float a = v_opacity * (1.0 - smoothstep(0.3, 1.0, r));
    a *= 1.0 - fog_amount(distance(v_world, u_camera_position));
    o_colour = vec4(0.0, 0.0, 0.0, a);
}
)";

inline constexpr std::string_view kBillboardVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_position;  // xyz, size
layout(location = 2) in vec4 i_colour;
layout(location = 3) in float i_rotation; // radians
uniform mat4 u_view_projection;
uniform vec3 u_camera_right;
uniform vec3 u_camera_up;
out vec2 v_corner;
out vec4 v_colour;
out vec3 v_world;
void main() {
    float c = cos(i_rotation);
    float s = sin(i_rotation);
    vec2 r = vec2(c * a_corner.x - s * a_corner.y, s * a_corner.x + c * a_corner.y) * (0.5 * i_position.w);
    vec3 w = i_position.xyz + u_camera_right * r.x + u_camera_up * r.y;
    v_corner = a_corner;
    v_colour = i_colour;
    v_world = w;
    gl_Position = u_view_projection * vec4(w, 1.0);
}
)";

inline constexpr std::string_view kBillboardFragment = R"(
in vec2 v_corner;
in vec4 v_colour;
in vec3 v_world;
uniform vec3 u_camera_position;
uniform int u_additive;  // the spot adds light: fog fades it out instead of tinting it
out vec4 o_colour;
void main() {
    float r = length(v_corner);
    float a = v_colour.a * (1.0 - smoothstep(0.55, 1.0, r));
    float fog = fog_amount(distance(v_world, u_camera_position));
    vec3 rgb = v_colour.rgb;
    if (u_additive != 0) a *= 1.0 - fog;
    else rgb = mix(rgb, u_fog_colour.rgb, fog);
    if (a <= 0.003) discard;
    o_colour = vec4(rgb, a);
}
)";

}  // namespace ish::shaders
