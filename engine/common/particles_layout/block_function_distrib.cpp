/*
 * Implements the distribution blocks once for float and Vector3. Small overloads choose the
 * matching XML reader or writer for the value type, and export wraps the current distribution in a
 * runtime function registered as the source of the block's output.
 */
#include "engine/common/particles_layout/block_function_distrib.h"

#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/distribution/distribution_xml.h"
#include "engine/internals/particle/particle_function_distribution_typed.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace
{
// The unnamed pointer only selects the overload, as the return type cannot; it is passed as null
// and never read.
DistributionPtr<float> loadTyped(const TiXmlElement* element, float*)
{
    return loadDistribution<float>(element);
}

DistributionPtr<Vector3> loadTyped(const TiXmlElement* element, Vector3*)
{
    return loadDistributionVector3(element);
}

void saveTyped(const Distribution<float>& distribution, TiXmlElement* element)
{
    saveDistribution<float>(distribution, element);
}

void saveTyped(const Distribution<Vector3>& distribution, TiXmlElement* element)
{
    saveDistributionVector(distribution, element);
}
}

template <class T>
BlockFunctionDistribTyped<T>::BlockFunctionDistribTyped(const wchar_t* typeName)
    : BlockFunction(typeName), distribution_(new DistributionFixed<T>())
{
    addTypedOutput<T>(L"", true);
}

template <class T>
void BlockFunctionDistribTyped<T>::save(TiXmlElement& element) const
{
    BlockFunction::save(element);
    saveTyped(*distribution_, TiXmlExt::addChildElement(&element, "distribution"));
}

template <class T>
void BlockFunctionDistribTyped<T>::load(const TiXmlElement& element)
{
    BlockFunction::load(element);
    // Replaces the pointer rather than changing the distribution, so functions exported earlier
    // keep the one they were given.
    distribution_ = loadTyped(TiXmlExt::getFirstChildChecked(&element, "distribution"), static_cast<T*>(nullptr));
}

template <class T>
std::unique_ptr<ParticleFunction> BlockFunctionDistribTyped<T>::exportTo(ParticlesLayoutExporter& exporter)
{
    auto function = std::make_unique<ParticleFunctionDistributionTyped<T>>(distribution_);
    // Registered by reference before the return; moving the unique_ptr out does not move the
    // function itself.
    exporter.setOutput<T>(getOutput(0), *function);
    return function;
}

// The member definitions live in this source file, so another value type needs an instantiation
// here, an extern declaration in the header and its own loadTyped and saveTyped overloads.
template class BlockFunctionDistribTyped<float>;
template class BlockFunctionDistribTyped<Vector3>;
