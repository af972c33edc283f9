#pragma once
// "Arena N": a fixed headless workload that measures the per-frame cost of
// the enemies' game logic, built from the real components (EnemyShoot2,
// WeaponController1, the waypoint follower, the weapon launcher and the
// projectile mover) with no collider and nothing drawn.
//
// Everything lies on the ground plane (x, z), y = 0, one frame is 1/60 s.
// The waypoints form a closed square loop (-100, -100), (100, -100),
// (100, 100), (-100, 100). Enemy i starts on side c = i mod 4, (i mod 10)
// units past waypoint c, heading for waypoint c + 1 at 5 units/s. Target 0
// circles the origin at radius 60 (0.5 rad/s, starting at (60, 0)); targets
// 1 (-60, 0) and 2 (0, 60) stay inactive. Guns have range 55, fire at most
// every 0.5 s, and their projectiles fly 40 units/s for 2 s.
#include <cstdint>
#include <string>

namespace enemies {

struct ArenaResult {
    int enemies = 0;
    int frames = 0;
    double seconds = 0.0;          // wall time of the frames (set-up excluded)
    int64_t shots = 0;             // projectiles fired
    int64_t alive = 0;             // projectiles alive after the last frame
    int64_t scheduled = 0;         // delayed Weapon calls queued by the guns
    int64_t shot_frame_sum = 0;    // sum of the frame numbers (1-based) of all shots

    [[nodiscard]] double frames_per_second() const { return seconds > 0.0 ? frames / seconds : 0.0; }
    [[nodiscard]] double us_per_frame() const { return frames > 0 ? seconds * 1e6 / frames : 0.0; }
    // "arena N frames_per_second us_per_frame shots alive scheduled shot_frame_sum"
    [[nodiscard]] std::string line() const;
};

// Builds the arena with `enemies` enemies in a fresh headless engine, runs
// `frames` frames and reports. `enemies` and `frames` must be positive.
[[nodiscard]] ArenaResult run_arena(int enemies, int frames = 1200);

}  // namespace enemies
