#pragma once

namespace engine {

/// Registers the navigation components content names (NavMeshAgent, NavMeshSurface) with their stored
/// fields, and the build settings record; safe to repeat.
void RegisterNavTypes();

}  // namespace engine
