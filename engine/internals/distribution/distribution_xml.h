#pragma once

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/interp/track.h"
#include "engine/internals/math/vector3.h"

class TiXmlElement;

// The XML form of distributions and tracks in particle layouts. Missing
// data, unknown type names and unknown classes are logged and thrown as
// TiXmlExt exceptions; nothing is caught here.

// T is float or unsigned int: "type" is "fixed" or "linear_random".
template <class T>
DistributionPtr<T> loadDistribution(const TiXmlElement* element);
template <class T>
void saveDistribution(const Distribution<T>& distribution, TiXmlElement* element);

// "type" is "fixed_vector", "linear_random_vector", "box_random" or "random_vector".
DistributionPtr<Vector3> loadDistributionVector3(const TiXmlElement* element);
void saveDistributionVector(const Distribution<Vector3>& distribution, TiXmlElement* element);

// An optional "looped" child and "key" children in document order.
Interp::Track loadInterpTrack(const TiXmlElement* element);
void saveInterpTrack(const Interp::Track& track, TiXmlElement* element);
