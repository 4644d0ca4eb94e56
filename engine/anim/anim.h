#pragma once

// Skeletal animation: clips, controllers, the Animator and state behaviours.
#include "engine/anim/anim_registry.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/human_body_bones.h"
#include "engine/anim/state_machine_behaviour.h"
