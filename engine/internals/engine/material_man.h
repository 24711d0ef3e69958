#pragma once

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_core.h"
#include "engine/externals/rs/typed/engine_resource_man.h"

#include <memory>

class MaterialXmlDXResetWatch;

// The material manager: materials by name, read from ".mat" files, with
// "engine/materials/default" shown while a material has no core of its own.
class MaterialMan : public EngineResourceMan<MaterialMan, Material, MaterialCore>
{
public:
    MaterialMan();
    ~MaterialMan() override;

private:
    std::unique_ptr<MaterialXmlDXResetWatch> resetWatch_;
};
