/*
 * Keeps one acceleration vector, stores it as XML and exports a modifier that applies it to a
 * velocity. Input 0 is resolved as a source to read, output 0 as a storage to write, because the
 * block changes a parameter and does not produce a value of its own.
 */
#include "engine/common/particles_layout/block_modifier_gravity.h"

#include "engine/internals/particle/parameter_input.h"
#include "engine/internals/particle/particle_modifier_gravity.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdio>

BlockModifierGravity::BlockModifierGravity() : BlockModifier(kTypeName)
{
    addTypedInput<Vector3>(L"velocity", false);
    addTypedOutput<ParameterInput<Vector3>>(L"velocity", false);
}

void BlockModifierGravity::save(TiXmlElement& element) const
{
    BlockModifier::save(element);
    TiXmlElement* gravity = TiXmlExt::addChildElement(&element, "gravity");
    const float components[] = {gravity_.x, gravity_.y, gravity_.z};
    const char* const names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
    {
        // The largest float needs 39 digits before the point, so with sign, point and six decimals
        // the text takes 47 characters and fits.
        char text[64];
        std::snprintf(text, sizeof text, "%f", components[i]);
        gravity->SetAttribute(names[i], text);
    }
}

void BlockModifierGravity::load(const TiXmlElement& element)
{
    BlockModifier::load(element);
    const TiXmlElement* gravity = TiXmlExt::getFirstChildChecked(&element, "gravity");
    // A "value" of 9.8 loads as (0, -9.8, 0). Saving writes the three components, so the short
    // form is gone after the next save.
    if (gravity->Attribute("value"))
        gravity_ = Vector3(0.0f, -TiXmlExt::readAttrChecked<float>(gravity, "value"), 0.0f);
    else
        gravity_ = TiXmlExt::readVector3(gravity);
}

std::unique_ptr<ParticleModifier> BlockModifierGravity::exportTo(ParticlesLayoutExporter& exporter)
{
    ParticleFunctionOutput<Vector3>& velocity = exporter.getOutput<Vector3>(getInput(0));
    ParticleStorageTyped<Vector3>& target = exporter.getStorage<Vector3>(getOutput(0));
    return std::make_unique<ParticleModifierGravity>(&velocity, &target, gravity_);
}
