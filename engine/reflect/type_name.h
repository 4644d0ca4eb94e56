#pragma once

#include <string>
#include <typeindex>

namespace engine {

/// A type's name for messages: its registered name, else its C++ name as written ("game::Item").
std::string ReadableTypeName(std::type_index type);

/// The C++ name of a type as written in source, from the compiler's mangled one.
std::string DemangledTypeName(const char* compilerName);

}  // namespace engine
