#pragma once

#include "engine/common/particles_layout/particles_layout_exporter.h"

#include <memory>

namespace ParticleMesh
{
class Component;
}

// Exports a layout into a particle component that draws the emitter's
// particles as textured, coloured quads facing the camera. Throws
// std::bad_cast when the layout's constructor block is of another class, and
// ParticlesLayoutExportError like its base.
class ParticlesLayoutExporterRender : public ParticlesLayoutExporter
{
public:
    explicit ParticlesLayoutExporterRender(const ParticlesLayout& layout);
    ~ParticlesLayoutExporterRender() override;

    // Null (logged) when it was already taken.
    std::unique_ptr<ParticleMesh::Component> retrieveComponent();

private:
    std::unique_ptr<ParticleMesh::Component> component_;
};
