#pragma once

#include <ogg/ogg.h>

// The first header of a Theora stream, read only to say why the decoder
// refused it.
namespace TheoraInfoHeader
{

// Whether the packet claims to be a Theora identification header.
bool claimsTheora(const ogg_packet& packet);

// Why a refused identification header cannot start a video, in words.
const char* refusal(const ogg_packet& packet);

} // namespace TheoraInfoHeader
