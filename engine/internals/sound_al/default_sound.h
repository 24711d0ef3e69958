#pragma once

#include <cstddef>

// The short Ogg Vorbis clip that stands in for every sound that fails to load.
extern const unsigned char defaultSound[];
extern const std::size_t defaultSoundSize;
