#pragma once
// GLSL sources of the 3D passes, in the common subset of GLSL 3.30 core and
// GLSL ES 3.00 (GlProgram adds the version line). Lighting is flat: the
// fragment shader takes each face's normal from the screen-space derivatives
// of its world position, so every triangle is one shade whatever the model
// matrix (non-uniform scales included).
#include <string_view>

namespace ish::shaders {

// Shared by every pass that fades into the fog.
inline constexpr std::string_view kFog = R"(
uniform int u_fog_mode;      // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec4 u_fog_colour;
uniform vec3 u_fog;          // density, start, end
float fog_amount(float d) {
    if (u_fog_mode == 1) return clamp((d - u_fog.y) / max(u_fog.z - u_fog.y, 0.001), 0.0, 1.0);
    if (u_fog_mode == 2) return 1.0 - exp(-u_fog.x * d);
    if (u_fog_mode == 3) { float k = u_fog.x * d; return 1.0 - exp(-k * k); }
    return 0.0;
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
uniform mat4 u_shadow_matrix;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_colour;
out vec4 v_emissive;  // rgb added after lighting; a > 0.5: masked by the picture's alpha
out vec4 v_shadow;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_uv = a_uv * i_uv.xy + i_uv.zw;
    v_colour = a_colour * i_colour;
    v_emissive = vec4(a_emissive.rgb + i_emissive.rgb, max(a_emissive.a, i_emissive.a));
    v_shadow = u_shadow_matrix * world;
    gl_Position = u_view_projection * world;
}
)";

inline constexpr std::string_view kMeshFragment = R"(
in vec3 v_world;
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_emissive;
in vec4 v_shadow;
uniform sampler2D u_picture;
uniform int u_has_picture;
uniform int u_lit;
uniform vec3 u_light_direction;
uniform vec3 u_light_colour;
uniform vec3 u_ambient;
uniform float u_shadow_strength;
uniform vec3 u_camera_position;
uniform int u_shadow_map_on;
uniform sampler2DShadow u_shadow_map;
out vec4 o_colour;
float sun_visible() {
    vec3 s = v_shadow.xyz / v_shadow.w;
    if (s.x <= 0.0 || s.y <= 0.0 || s.x >= 1.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    // One filtered tap (the comparison is filtered over 2 × 2 texels): soft
    // enough edges at a quarter of the cost of four taps.
    return texture(u_shadow_map, s);
}
void main() {
    vec4 base = v_colour;
    float glow = 1.0;
    // Pictures are stored top row first; a mesh's v runs up the picture.
    if (u_has_picture != 0) {
        vec4 t = texture(u_picture, vec2(v_uv.x, 1.0 - v_uv.y));
        base.rgb *= t.rgb;
        // A glow mask: the picture's alpha says where the emitted light is
        // (lit windows), not where the surface is see-through.
        if (v_emissive.a > 0.5) glow = 1.0 - t.a;
        else base.a *= t.a;
    } else if (v_emissive.a > 0.5) {
        glow = 0.0;
    }
    vec3 rgb = base.rgb;
    if (u_lit != 0) {
        vec3 n = normalize(cross(dFdy(v_world), dFdx(v_world)));
        float sun = max(dot(n, -u_light_direction), 0.0);
        float visible = 1.0;
        if (u_shadow_map_on != 0 && sun > 0.0) visible = sun_visible();
        float sky = 0.82 + 0.18 * n.y;
        rgb *= u_ambient * sky + u_light_colour * (sun * (1.0 - u_shadow_strength * (1.0 - visible)));
    }
    rgb += v_emissive.rgb * glow;
    rgb = mix(rgb, u_fog_colour.rgb, fog_amount(distance(v_world, u_camera_position)));
    o_colour = vec4(rgb, base.a);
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
    gl_Position = u_view_projection * (model * vec4(a_position, 1.0));
}
)";

inline constexpr std::string_view kDepthFragment = R"(
out vec4 o_colour;
void main() { o_colour = vec4(1.0); }
)";

// A triangle over the whole screen at the far plane; drawn after the opaque
// world with a less-or-equal depth test, so only uncovered pixels pay for it.
inline constexpr std::string_view kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr std::string_view kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverse_projection;
uniform mat3 u_view_to_world;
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
    vec4 eye = u_inverse_projection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(u_view_to_world * (eye.xyz / eye.w));
    vec3 rgb;
    if (u_has_picture != 0) {
        float a = atan(dir.x, dir.z) - u_rotation;
        vec2 uv = vec2(fract(a / 6.28318531 + 0.5), 0.5 - asin(clamp(dir.y, -1.0, 1.0)) / 3.14159265);
        rgb = texture(u_picture, uv).rgb;
    } else if (dir.y >= 0.0) {
        rgb = mix(u_horizon, u_top, pow(dir.y, 0.6));
    } else {
        rgb = mix(u_horizon, u_ground, pow(-dir.y, 0.4));
    }
    rgb *= u_tint;
    if (u_sun != 0) {
        float s = max(dot(dir, u_sun_direction), 0.0);
        rgb += u_sun_colour * (smoothstep(0.9985, 0.9992, s) * 0.8 + pow(s, 24.0) * 0.18);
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
