/*
 * Keeps a rate of change, stores it as XML and exports a modifier that reads a float from input 0
 * and writes the changed one to the storage connected to output 0.
 */
#include "engine/common/particles_layout/block_modifier_linear_addition.h"

#include "engine/internals/particle/parameter_input.h"
#include "engine/internals/particle/particle_modifier_linear_addition.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdio>

BlockModifierLinearAddition::BlockModifierLinearAddition() : BlockModifier(kTypeName)
{
    addTypedInput<float>(L"value", false);
    addTypedOutput<ParameterInput<float>>(L"changed value", false);
}

void BlockModifierLinearAddition::save(TiXmlElement& element) const
{
    BlockModifier::save(element);
    char text[32];
    // Nine significant digits bring back exactly the same float on loading. Even a long result
    // such as -1.17549435e-38 has only 15 characters.
    std::snprintf(text, sizeof text, "%.9g", speed_);
    TiXmlExt::addChildElement(&element, "speed")->SetAttribute("value", text);
}

void BlockModifierLinearAddition::load(const TiXmlElement& element)
{
    BlockModifier::load(element);
    // The element is optional, but once present it needs its "value". A newly created block
    // without it stays at speed 1.
    if (const TiXmlElement* speed = element.FirstChildElement("speed"))
        speed_ = TiXmlExt::readAttrChecked<float>(speed, "value");
}

std::unique_ptr<ParticleModifier> BlockModifierLinearAddition::exportTo(ParticlesLayoutExporter& exporter)
{
    ParticleFunctionOutput<float>& value = exporter.getOutput<float>(getInput(0));
    ParticleStorageTyped<float>& target = exporter.getStorage<float>(getOutput(0));
    return std::make_unique<ParticleModifierLinearAddition>(&value, &target, speed_);
}
