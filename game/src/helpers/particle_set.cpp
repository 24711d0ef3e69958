/*
 * Reads a list of particle layouts with run times from XML and plays it in one of two ways. Either
 * each entry becomes a separate timed effect on a node the caller has, or a new node is made in
 * the scene, with the particle systems and one ParticleSetComponent that ends them. Playing only
 * reads the entries, so one set can serve many effects at once.
 */
#include "game/src/helpers/particle_set.h"

#include "game/src/helpers/particle_set_component.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "game/src/fx/particles_start_stop.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>

#include <exception>
#include <typeinfo>

namespace
{
const char* const ClassName = "ParticleSet";

void logParseFailure(const std::string& path, const std::type_info& caught)
{
    ORB_LOG_ERROR("%s: failed to parse file %s (%s caught)", ClassName, path.c_str(),
                  boost::core::demangle(caught.name()).c_str());
}
}

boost::intrusive_ptr<ParticleSet> ParticleSet::createFromFile(const std::string& path)
{
    const std::unique_ptr<TiXmlDocument> document = TiXmlExt::loadDocumentFromFile(path.c_str());
    if (!document)
        return nullptr;
    const TiXmlElement* root = document->FirstChildElement("particle_set");
    if (!root)
    {
        ORB_LOG_ERROR("ParticleSet::createFromFile(): could not find <particle_set> root element in file %s!",
                      path.c_str());
        return nullptr;
    }
    // Faults inside the element do not reach the caller: the set returned may hold some of its
    // entries or none.
    return new ParticleSet(*root, path);
}

ParticleSet::ParticleSet(const TiXmlElement& element, const std::string& path)
{
    if (element.ValueStr() != "particle_set")
    {
        ORB_LOG_ERROR("%s: <%s> is not a valid root element for particle set XML! (%s)", ClassName, element.Value(),
                      path.c_str());
        return;
    }
    try
    {
        for (const TiXmlElement* particle = element.FirstChildElement("particle"); particle;
             particle = particle->NextSiblingElement("particle"))
        {
            const char* src = TiXmlExt::attributeTextChecked(particle, "src");
            const std::string layoutPath = makeAbsoluteResourcePath(src, path);
            const float runTime = TiXmlExt::readAttrChecked<float>(particle, "run_time");
            // Both attributes are read before the entry is added, so a faulty particle leaves no
            // half-filled entry. If the third of four lacks run_time, the first two are kept and
            // the fourth is not read.
            entries_.push_back({layoutPath, runTime});
        }
    }
    catch (const TiXmlExt::Exception& exception)
    {
        logParseFailure(path, typeid(exception));
    }
    catch (const std::exception& exception)
    {
        // typeid on the reference gives the type actually thrown, not std::exception.
        logParseFailure(path, typeid(exception));
    }
}

void ParticleSet::attachStartStops(SceneNode& node) const
{
    for (const Entry& entry : entries_)
        new Fx::ParticlesStartStop(entry.layoutPath, node, entry.runTime, false);
}

void ParticleSet::spawn(const Vector3& position, Scene& scene) const
{
    SceneNode* node = scene.createNode(CrcString(""));
    scene.getWorld().attachChild(*node);
    node->setPosition(position);
    // If no layout loads, this component has no entries and its first update destroys the node, so
    // an empty node does not stay in the world.
    auto* setComponent = new ParticleSetComponent(true);
    node->attachComponent(setComponent);
    for (const Entry& entry : entries_)
    {
        // A layout that does not load has been reported by the particle code.
        std::unique_ptr<ParticleMesh::Component> particles =
            SceneUtils::loadParticlesComponent(entry.layoutPath.c_str(), 0.0f);
        if (!particles)
            continue;
        // The entry must be added before release() empties the pointer; from then on the node owns
        // the system and the entry merely refers to it.
        setComponent->addEntry(*particles, entry.runTime);
        node->attachComponent(particles.release());
    }
}
