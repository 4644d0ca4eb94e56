#pragma once

// Skeletal animation: clips, controllers, the Animator and state behaviours.
#include "engine/anim/anim_registry.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/humanoid_bone.h"
#include "engine/anim/state_behaviour.h"
