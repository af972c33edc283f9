#pragma once
// The physics module's public face: include this for rigid bodies, colliders
// and world queries. Nothing here includes the physics library itself.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/MergedCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SolidMotion.h"
#include "engine/physics/SphereCollider.h"
