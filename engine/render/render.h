#pragma once

// Scene-side rendering: materials, renderers, cameras, lights, levels of detail and model loading.
#include "engine/math/ray.h"
#include "engine/math/bounds.h"
#include "engine/render/camera.h"
#include "engine/render/gltf_model.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/lod_group.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_asset.h"
#include "engine/render/texture_2d.h"
