#pragma once

// The content layer: resources, templates, instantiation, scenes and content-bound calls.
#include "engine/content/content.h"
#include "engine/content/content_event.h"
#include "engine/content/data_asset.h"
#include "engine/content/instantiate.h"
#include "engine/content/resources.h"
#include "engine/content/scene_asset.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template.h"
#include "engine/content/text_asset.h"
