/*
 * Sets up material loading: the constructor registers a loader for the .mat extension and installs
 * a default core for the manager.
 */
#include "engine/internals/engine/material_man.h"

#include "engine/internals/engine_dx/material_xml_dx.h"
#include "engine/externals/rs/typed/extension_resource_loader_factory.h"

MaterialMan::MaterialMan() : resetWatch_(std::make_unique<MaterialXmlDXResetWatch>())
{
    addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<MaterialXmlDXLoader>>(".mat"));
    setDefaultResourceCore(MaterialXmlDX::createDefault());
}

MaterialMan::~MaterialMan() = default;
