#pragma once

// The whole engine math library, including the GLM conversions.

#include "engine/math/color.h"
#include "engine/math/glm_convert.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
