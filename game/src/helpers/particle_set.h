#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/math/vector3.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/noncopyable.hpp>

#include <string>
#include <vector>

class Scene;
class SceneNode;
class TiXmlElement;

// Particle effects played together as one, read from a ".pset" file: each
// entry names a particle layout and how long its emitter runs. Immutable once
// read; it may be played any number of times, also at once.
class ParticleSet : public virtual IntrusivePtrBase, private boost::noncopyable
{
public:
    struct Entry
    {
        std::string layoutPath; // absolute
        float runTime;          // seconds
    };

    // Null when the file cannot be read or has no <particle_set> element (logged).
    static boost::intrusive_ptr<ParticleSet> createFromFile(const std::string& path);

    // Reads the <particle> children of a <particle_set> element; src values
    // are resolved against path. A fault ends the reading with a logged error
    // and keeps the entries read before it.
    ParticleSet(const TiXmlElement& element, const std::string& path);

    // Plays every entry on the node as a timed effect that removes itself.
    void attachStartStops(SceneNode& node) const;
    // Plays the set at a point of the scene's world as a node of its own,
    // which is destroyed once the last particle has died.
    void spawn(const Vector3& position, Scene& scene) const;

    const std::vector<Entry>& getEntries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

using ParticleSetPtr = boost::intrusive_ptr<ParticleSet>;
