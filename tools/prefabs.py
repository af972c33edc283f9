#!/usr/bin/env python3
"""Writes the game's repetitive prefabs into assets/prefabs/.

    tools/prefabs.py            (re)writes every prefab below
    tools/prefabs.py --check    exits 1, naming the files, when a prefab file differs
                                from what this script writes (a hand edit it would undo)

Families, each made by one function so that its members stay alike:
  shooters      Soldier, Guard (with their hit-point bars), HumanoidRobot and
                Mech: one body of boxes, scaled (the humanoid robot 2.2 times
                a soldier, the mech 4.5 times), with its brain, gun and colours
  enemy groups  SoldierPatrol, GuardPost, RobotSquad, MechSquad, TankColumn:
                a generator of enemies, each walking round its own block
  street loops  CarPatrol, CarConvoy, Traffic: cars on rectangular loops
  droid groups  DroidFlight, DroidSwarm
  wrecks        the remains of the counted targets: dark parts that fly apart
  rounds        EnemyBullet, PlayerBullet, TankShell
The other prefabs (the player's forms, the vehicles, effects, the gun and the
joystick) are one of a kind and kept by hand, in the layout of asset_json.py.

Numbers are written as they are computed (a scaled body keeps its float
products as they come), which is what the files hold.
"""
import sys

from scenekit import PREFABS, write_files

WRECK_COLOUR = "#2a2724"


def prefab(body):
    return {"object": body}


def box(colour, emissive=None, cast_shadows=True):
    material = {"colour": colour}
    if emissive:
        material["emissive"] = emissive
    c = {"type": "MeshRenderer", "mesh": "box", "materials": [material]}
    if not cast_shadows:
        c["cast_shadows"] = False
    return c


def part(name, position, scale, components):
    return {"name": name, "position": list(position), "scale": list(scale), "components": components}


def block_loop(name, x0, z0, x1, z1):
    """A closed path round a rectangle: (x0, z0), (x1, z0), (x1, z1), (x0, z1)."""
    corners = [(x0, z0), (x1, z0), (x1, z1), (x0, z1)]
    return {"name": name, "components": [{"type": "WaypointPath"}],
            "children": [{"name": "W%d" % i, "position": [x, 0, z]} for i, (x, z) in enumerate(corners)]}


# ---- Shooters -------------------------------------------------------------------
def shooter(name, comment, tag, hp, brain, weapon_range, colour, dark, scale=1, gun=None, health_bar=False):
    """A walking enemy with a gun: soldier-sized at `scale` 1. Every length of
    the body and the gun is the soldier's times `scale` (0 stays 0)."""
    def s(*values):
        return [v * scale if v != 0 else 0 for v in values]

    gun = dict({"Projectile": {"prefab": "EnemyBullet"}, "FireInterval": 0.9, "SpreadCount": 1, "SpreadAngle": 0.0},
               **(gun or {}))
    components = [
        {"type": "RigidBody", "is_kinematic": True},
        {"type": "CapsuleCollider", "radius": 0.45 * scale, "height": 2.0 * scale, "center": s(0, 1.0, 0)},
        {"type": "DamageManager", "HitSound": ["hit_1", "hit_2"], "HP": hp},
        {"type": "Animator", "controller": "soldier"},
        {"type": brain, "shoot": "Gun", "anim": name},
        {"type": "WaypointFollower", "speed": 5, "close_path": True, "follow_on_start": False},
        {"type": "WeaponController1", "WeaponLists": ["Gun"], "Range": weapon_range},
    ]
    if health_bar:
        components += [
            {"type": "BoxCollider", "is_trigger": True, "size": [1.4, 2.2, 1.4], "center": [0, 1.1, 0]},
            {"type": "ShooterHealth", "HealthBar": "HealthBar"},
            {"type": "EnemyHealthBar", "MaxHP": hp, "Bar": "Bar"},
        ]

    def limb(name_, position, mesh_position, mesh_scale):
        return {"name": name_, "position": s(*position),
                "children": [part(name_ + "Mesh", s(*mesh_position), s(*mesh_scale), [box(dark)])]}

    children = [
        {"name": "Body", "position": s(0, 1.05, 0), "children": [
            part("Torso", s(0, 0.3, 0), s(0.8, 0.7, 0.45), [box(colour)]),
            part("Belt", s(0, -0.1, 0), s(0.7, 0.15, 0.42), [box(dark)]),
        ]},
        {"name": "Head", "position": s(0, 1.75, 0), "children": [
            part("HeadMesh", s(0, 0.12, 0), s(0.38, 0.36, 0.38), [box(colour)]),
            part("Visor", s(0, 0.16, 0.2), s(0.3, 0.08, 0.02), [box("#ff4a3a", "#ff2a1a", cast_shadows=False)]),
        ]},
        limb("LeftArm", (-0.52, 1.6, 0), (0, -0.32, 0), (0.22, 0.7, 0.24)),
        limb("RightArm", (0.52, 1.6, 0), (0, -0.32, 0), (0.22, 0.7, 0.24)),
        limb("LeftLeg", (-0.2, 0.95, 0), (0, -0.47, 0), (0.26, 0.95, 0.3)),
        limb("RightLeg", (0.2, 0.95, 0), (0, -0.47, 0), (0.26, 0.95, 0.3)),
        {"name": "Gun", "position": s(0.3, 1.35, 0.35), "components": [
            {"type": "WeaponLauncher", "Projectile": gun["Projectile"], "Muzzle": "Muzzle",
             "FireInterval": gun["FireInterval"], "UnlimitedAmmo": True, "SpreadCount": gun["SpreadCount"],
             "SpreadAngle": gun["SpreadAngle"], "Owner": name, "ShowHUD": False, "Seeker": True,
             "TargetTags": ["Player"], "LockRange": 80, "LockAngle": 25, "FireSound": "gun_shot",
             "MuzzleEffect": {"prefab": "MuzzleFlash"}}],
         "children": [
             part("GunMesh", s(0, 0, 0.4), s(0.14, 0.16, 0.9), [box("#141414")]),
             {"name": "Muzzle", "position": s(0, 0, 0.9)},
         ]},
    ]
    if health_bar:
        children += [
            {"name": "HealthBar", "components": [{"type": "Image"}]},
            part("Bar", (0, 2.3, 0), (0.9, 0.08, 0.08), [box("#e03131", "#a01010", cast_shadows=False)]),
        ]
    return prefab({"comment": comment, "name": name, "tag": tag, "components": components, "children": children})


def soldier():
    return shooter("Soldier", "an enemy soldier (not counted): aims while it walks; its bar shows its 60 hit points and "
                   "it dies when they run out or the robot's hand finds it with an empty bar",
                   "Soldier", 60, "EnemyShoot1", 55, "#556b2f", "#2f3b1a", health_bar=True)


def guard():
    return shooter("Guard", "an enemy guard (not counted): stops within 40 units, body turned to the robot, gun to its "
                   "target", "Soldier", 60, "EnemyShoot3", 55, "#4b5320", "#262b10", health_bar=True)


def humanoid_robot():
    return shooter("HumanoidRobot", "an advanced humanoid robot (counted, tag tank1): walks its path, stops within 50 "
                   "units of a form to fire; 150 hit points", "tank1", 150, "EnemyShoot2", 55, "#5d6d7e", "#2e3b48",
                   scale=2.2)


def mech():
    return shooter("Mech", "the heavy armoured mech (counted, tag tank3): big, slow, fires three-shell bursts; 300 hit "
                   "points", "tank3", 300, "EnemyShoot2", 60, "#6e4b2a", "#2f2418", scale=4.5,
                   gun={"Projectile": {"prefab": "TankShell"}, "FireInterval": 1.4, "SpreadCount": 3,
                        "SpreadAngle": 4.0})


# ---- Enemy groups -----------------------------------------------------------------
# The blocks a group's members walk round: one street block (60 units) from
# the group's centre, in the direction given.
def enemy_group(name, comment, enemy, speed, blocks):
    n = len(blocks)
    paths = ["%sPath%d" % (name, i) for i in range(n)]
    # The target set (three entries, filled in by the scene) goes to every member.
    generator = {"type": "GenerateEnemy", "Target": [None] * 3, "TatalEnemy": n,
                 "EnemyPrefabs": [{"prefab": enemy} for _ in blocks], "Path": paths,
                 "PathData": [{"Curved": False, "ClosePath": True, "OrientToPath": True, "speed": speed}
                              for _ in blocks],
                 "EnemyInstance": [None] * n}
    return prefab({"comment": comment, "name": name, "components": [generator],
                   "children": [block_loop(p, 0, 0, dx, dz) for p, (dx, dz) in zip(paths, blocks)]})


THREE_BLOCKS = [(60, 60), (-60, 60), (60, -60)]


def soldier_patrol():
    return enemy_group("SoldierPatrol", "two soldiers on patrol round two blocks", "Soldier", 4,
                       [(60, 60), (-60, -60)])


def guard_post():
    return enemy_group("GuardPost", "two guards on patrol round two blocks", "Guard", 4, [(-60, 60), (60, -60)])


def robot_squad():
    return enemy_group("RobotSquad", "three humanoid robots made together here, each walking the streets round its own "
                       "block; the scene gives the target set", "HumanoidRobot", 4, THREE_BLOCKS)


def mech_squad():
    return enemy_group("MechSquad", "three heavy mechs, each patrolling round its own block", "Mech", 3, THREE_BLOCKS)


def tank_column():
    return enemy_group("TankColumn", "three tanks, each patrolling round its own block", "Tank", 4, THREE_BLOCKS)


# ---- Street loops -------------------------------------------------------------------
def street_loops(name, comment, car, loops):
    """`loops`: (x0, z0, x1, z1, corners), each car starting at a corner of
    its loop (0..3, as in block_loop) and heading for the next."""
    children = []
    for i, (x0, z0, x1, z1, corners) in enumerate(loops):
        loop = block_loop("%sLoop%d" % (name, i), x0, z0, x1, z1)
        children.append(loop)
        for j, corner in enumerate(corners):
            children.append({"prefab": car, "name": "%s%d%d" % (car, i, j),
                             "position": loop["children"][corner]["position"],
                             "overrides": {"WaypointFollower": {"path": loop["name"], "start_point": corner + 1}}})
    return prefab({"comment": comment, "name": name, "children": children})


def car_patrol():
    return street_loops("CarPatrol", "six enemy cars, two on each of three street loops 60 units off the group's centre",
                        "EnemyCar", [(60, -60, 180, 60, [0, 2]), (-180, -60, -60, 60, [0, 2]),
                                     (-60, 60, 60, 180, [0, 2])])


def car_convoy():
    return street_loops("CarConvoy", "three enemy cars on one street loop", "EnemyCar", [(-60, -60, 60, 60, [0, 2, 0])])


def traffic():
    return street_loops("Traffic", "civilian traffic: eight cars round four long loops on the outer streets",
                        "TrafficCar", [(-240, -240, 240, 240, [0, 2]), (-240, 180, 240, 240, [0, 2]),
                                       (-240, -240, 240, -180, [0, 2]), (180, -240, 240, 240, [0, 2])])


# ---- Droid groups -------------------------------------------------------------------
def droid_group(name, comment, positions):
    return prefab({"comment": comment, "name": name,
                   "children": [{"prefab": "Droid", "name": "Droid%d" % i, "position": list(p)}
                                for i, p in enumerate(positions)]})


def droid_flight():
    return droid_group("DroidFlight", "three droids", [(30, 5, 0), (-30, 4, 20), (0, 6, -35)])


def droid_swarm():
    return droid_group("DroidSwarm", "six droids hovering 100 to 130 units round the group's centre",
                       [(110, 4, 0), (0, 5, 110), (-100, 4, 20), (70, 6, -90), (-60, 5, -80), (100, 4, 80)])


# ---- Wrecks ---------------------------------------------------------------------------
def wreck(name, comment, parts):
    """Remains tagged Particle (shots pass over them), every part a dark box
    with a collider: (name, position, scale)."""
    return prefab({"comment": comment, "name": name, "tag": "Particle", "children": [
        dict(part(n, p, s, [box(WRECK_COLOUR), {"type": "BoxCollider"}]), tag="Particle") for n, p, s in parts]})


def enemy_car_wreck():
    return wreck("EnemyCarWreck", "what is left of a car: parts that fly apart and burn out after 3 s (tag Particle: "
                 "shots pass over them)", [
                     ("Chassis", (0, 0.6, 0), (2.4, 0.7, 4.4)), ("Cabin", (0, 1.3, -0.3), (2.0, 0.7, 2.0)),
                     ("Door", (1.3, 0.9, 0.2), (0.1, 0.8, 1.2)), ("WheelFL", (1.1, 0.4, 1.4), (0.4, 0.8, 0.8)),
                     ("WheelRR", (-1.1, 0.4, -1.4), (0.4, 0.8, 0.8)), ("Bonnet", (0, 1.0, 1.7), (2.0, 0.15, 1.0))])


def droid_wreck():
    return wreck("DroidWreck", "a droid's remains", [
        ("Shell", (0, 0.8, 0), (1.6, 1.6, 1.6)), ("HalfShell", (0.6, 1.2, 0.4), (1.0, 0.8, 1.0)),
        ("Eye", (0, 1.0, 1.0), (0.5, 0.5, 0.3)), ("FinL", (-1.3, 1.0, 0), (0.9, 0.1, 0.6)),
        ("FinR", (1.3, 1.0, 0), (0.9, 0.1, 0.6))])


def robot_wreck():
    return wreck("RobotWreck", "a humanoid robot's remains", [
        ("Torso", (0, 2.6, 0), (1.8, 1.6, 1.0)), ("Head", (0, 3.8, 0), (0.8, 0.7, 0.8)),
        ("ArmL", (-1.3, 2.6, 0), (0.5, 1.6, 0.5)), ("ArmR", (1.3, 2.6, 0), (0.5, 1.6, 0.5)),
        ("LegL", (-0.5, 1.0, 0), (0.6, 2.0, 0.6)), ("LegR", (0.5, 1.0, 0), (0.6, 2.0, 0.6))])


def tank_wreck():
    return wreck("TankWreck", "a tank's remains", [
        ("Hull", (0, 0.8, 0), (3.6, 1.2, 5.6)), ("Turret", (0, 1.9, -0.3), (2.4, 0.9, 2.6)),
        ("Barrel", (0, 1.9, 2.4), (0.35, 0.35, 3.0)), ("TrackL", (-1.9, 0.5, 0), (0.6, 1.0, 5.8)),
        ("TrackR", (1.9, 0.5, 0), (0.6, 1.0, 5.8)), ("Hatch", (0.4, 2.45, -0.6), (0.7, 0.15, 0.7))])


def mech_wreck():
    return wreck("MechWreck", "the heavy mech's remains", [
        ("Torso", (0, 6.0, 0), (3.6, 3.0, 2.4)), ("Head", (0, 8.0, 0.2), (1.4, 1.1, 1.4)),
        ("ArmL", (-2.6, 5.6, 0), (1.1, 3.4, 1.1)), ("ArmR", (2.6, 5.6, 0), (1.1, 3.4, 1.1)),
        ("CannonL", (-2.6, 4.0, 1.4), (0.5, 0.5, 2.6)), ("LegL", (-1.0, 2.2, 0), (1.2, 4.4, 1.3)),
        ("LegR", (1.0, 2.2, 0), (1.2, 4.4, 1.3))])


# ---- Rounds -------------------------------------------------------------------------------
def round_(name, tag, radius, speed, lifetime, damage, glow_scale, colour, emissive):
    """A gun round: a light body without gravity that homes (ProjectileMover)
    and does `damage` (the Damage component's fields) where it hits."""
    return prefab({"name": name, "tag": tag, "components": [
        {"type": "RigidBody", "mass": 0.2, "use_gravity": False},
        {"type": "SphereCollider", "radius": radius},
        {"type": "ProjectileMover", "Speed": speed, "Lifetime": lifetime, "TurnSpeed": 240},
        dict({"type": "Damage"}, **damage),
    ], "children": [
        part("Glow", (0, 0, 0), glow_scale, [{"type": "MeshRenderer", "mesh": "sphere",
                                              "materials": [{"colour": colour, "emissive": emissive}],
                                              "cast_shadows": False}]),
    ]})


def enemy_bullet():
    return round_("EnemyBullet", "EnemyShot", 0.25, 70, 2.0, {"Effect": {"prefab": "BulletHit"}, "Damage": 20},
                  (0.35, 0.35, 0.875), "#ff9a8a", "#ff3b1f")


def player_bullet():
    return round_("PlayerBullet", "PlayerShot", 0.25, 120, 2.5, {"Effect": {"prefab": "BulletHit"}, "Damage": 10},
                  (0.35, 0.35, 0.875), "#fff2a8", "#ffd23f")


def tank_shell():
    return round_("TankShell", "EnemyShot", 0.35, 60, 3.0,
                  {"Effect": {"prefab": "RocketHit"}, "Damage": 40, "Explosive": True, "ExplosionRadius": 5,
                   "ExplosionForce": 400}, (0.5, 0.5, 1.25), "#ffc48a", "#ff7a1f")


PREFAB_BUILDERS = {
    "Soldier": soldier,
    "Guard": guard,
    "HumanoidRobot": humanoid_robot,
    "Mech": mech,
    "SoldierPatrol": soldier_patrol,
    "GuardPost": guard_post,
    "RobotSquad": robot_squad,
    "MechSquad": mech_squad,
    "TankColumn": tank_column,
    "CarPatrol": car_patrol,
    "CarConvoy": car_convoy,
    "Traffic": traffic,
    "DroidFlight": droid_flight,
    "DroidSwarm": droid_swarm,
    "EnemyCarWreck": enemy_car_wreck,
    "DroidWreck": droid_wreck,
    "RobotWreck": robot_wreck,
    "TankWreck": tank_wreck,
    "MechWreck": mech_wreck,
    "EnemyBullet": enemy_bullet,
    "PlayerBullet": player_bullet,
    "TankShell": tank_shell,
}


def main():
    return write_files(PREFAB_BUILDERS, PREFABS, sys.argv[1:], "tools/prefabs.py")


if __name__ == "__main__":
    sys.exit(main())
