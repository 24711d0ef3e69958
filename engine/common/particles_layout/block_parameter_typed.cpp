/*
 * Implements parameters that modifiers can change, once for floats and once for vectors. The block
 * wraps a runtime parameter, saves and loads its distribution and burst flag, and exports a copy
 * of it. Small overloads hide that the two value types use different XML functions.
 */
#include "engine/common/particles_layout/block_parameter_typed.h"

#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/distribution/distribution_xml.h"
#include "engine/internals/particle/parameter_input.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace
{
// The unnamed pointer carries only a type. Overloads cannot differ by return type alone, so load
// passes a null T* to pick the right one.
DistributionPtr<float> loadTypedDistribution(const TiXmlElement* element, float*)
{
    return loadDistribution<float>(element);
}

DistributionPtr<Vector3> loadTypedDistribution(const TiXmlElement* element, Vector3*)
{
    return loadDistributionVector3(element);
}

void saveTypedDistribution(const Distribution<float>& distribution, TiXmlElement* element)
{
    saveDistribution<float>(distribution, element);
}

void saveTypedDistribution(const Distribution<Vector3>& distribution, TiXmlElement* element)
{
    saveDistributionVector(distribution, element);
}
}

template <class T>
BlockParameterTyped<T>::BlockParameterTyped() : parameter_(new DistributionFixed<T>())
{
    addTypedInput<ParameterInput<T>>(L"", true);
    addTypedOutput<T>(L"", true);
}

template <class T>
void BlockParameterTyped<T>::save(TiXmlElement& element) const
{
    BlockParameter::save(element);
    TiXmlExt::addChildElement(&element, "burstCollective")->SetAttribute("value", parameter_.burstCollective() ? 1 : 0);
    saveTypedDistribution(*parameter_.distribution(), TiXmlExt::addChildElement(&element, "distribution"));
}

template <class T>
void BlockParameterTyped<T>::load(const TiXmlElement& element)
{
    BlockParameter::load(element);
    const TiXmlElement* burst = TiXmlExt::getFirstChildChecked(&element, "burstCollective");
    const bool burstCollective = TiXmlExt::readAttrChecked<int>(burst, "value") != 0;
    const TiXmlElement* distribution = TiXmlExt::getFirstChildChecked(&element, "distribution");
    // The distribution is loaded before either setter runs, so if that throws, the parameter keeps
    // its old distribution and flag. The caption has already been replaced by then.
    parameter_.setDistribution(loadTypedDistribution(distribution, static_cast<T*>(nullptr)));
    parameter_.setBurstCollective(burstCollective);
}

template <class T>
std::unique_ptr<ParticleParameter> BlockParameterTyped<T>::exportTo(ParticlesLayoutExporter& exporter)
{
    auto exported = std::make_unique<ParticleParameterTypedSimple<T>>(parameter_);
    // One object is registered twice: as the source that readers of output 0 use, and as the
    // storage for modifiers whose outputs lead to input 0.
    exporter.setOutput<T>(getOutput(0), *exported);
    exporter.setStorage<T>(getInput(0), *exported);
    return exported;
}

// The template bodies exist only in this source file, so a further value type needs its own line
// here, an extern declaration in the header and matching load and save overloads.
template class BlockParameterTyped<float>;
template class BlockParameterTyped<Vector3>;
