#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Values of many kinds, as a saved game holds them; the fuzzer reads random
// archives as this, and its seed stores hold one.
struct MixedValues : Serializable
{
    bool flag = false;
    std::int32_t number = 0;
    float value = 0.0f;
    std::string text;
    std::wstring wide;
    std::vector<Vector3> points;
    std::map<std::uint32_t, float> weights;

    void serialize(SerializeArchive& arc) override
    {
        arc % flag % number % value % text % wide;
        serializePlainContainer(arc, points);
        serializeMapContainer(arc, weights);
    }
};
