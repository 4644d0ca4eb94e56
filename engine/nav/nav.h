#pragma once

// Navigation: baking, queries, agents and scene surfaces.
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_sources.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_registry.h"
