#pragma once

// Headless audio: clips, sources, the listener, mixer groups and the mixer report.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_mixer_report.h"
#include "engine/audio/audio_registry.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/wav_reader.h"
