#pragma once

#include "game/src/gamecore/section.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Gamecore::Sections
{
class ExploreHobLink;
class ExploreObject;

// A section the player looks at and clicks things in. It owns its explore
// objects by name, builds them from the section element (free objects,
// pickables and goto hotspots from the script templates), builds and
// releases their views with the section's scene, delivers state entries and
// updates, picks the object under a point and saves its objects.
class Explore : public Section
{
public:
    struct IdleScript : public Serializable
    {
        std::string src;   // absolute script reference
        float time = 0.0f; // idle seconds
        void serialize(SerializeArchive& arc) override;
    };

    Explore(const TiXmlElement& element, LocationBase& location, bool contentModesAllowed, std::string name,
            std::string file);
    ~Explore() override;

    Explore* getExplore() override { return this; }
    void serialize(SerializeArchive& arc) override;

    // "section.object" and "location.section.object" find the object of
    // everything after the first dot.
    ExploreObject* getObject(const std::string& name) const;
    // The object under a point of the section's scene, or none.
    ExploreObject* pickObject(unsigned x, unsigned y) const;
    void forEachObject(const std::function<void(ExploreObject&)>& function) const;
    // Stores the object under its name; a duplicate is logged and destroyed.
    // Returns the stored object, or none for a duplicate.
    ExploreObject* addObject(std::unique_ptr<ExploreObject> object);

    // The section's hidden-object round; read from the "hob" child with the
    // rounds themselves.
    ExploreHobLink* getHobLink() const { return hobLink_.get(); }
    bool isHobRoundActive() const;
    const std::optional<IdleScript>& getIdleScript() const { return idleScript_; }

    // Whether an object that is not changing state names the section
    // (location) in its current state's script.
    bool hasObjectLeadingToSection(const std::string& name) const;
    bool hasObjectLeadingToLocation(const std::string& name) const;

protected:
    void initScene(SceneNode& root) override;
    void deinitScene() override;
    void update(float dt) override;
    void onViewInited() override;

private:
    void loadExploreObjectsFromXml(const TiXmlElement& element);
    void loadFreeObject(const TiXmlElement& element);
    // Pickables and goto hotspots: fixed states, template script.
    void loadTemplateObject(const TiXmlElement& element, const std::string& objectName,
                            const std::vector<std::string>& fixedStates, const std::string& initial,
                            const std::vector<std::pair<std::string, std::string>>& templateVariables,
                            const std::string& scriptTemplate);
    // The stored object, or for a duplicate name one kept in orphan.
    ExploreObject& createObject(const std::string& name, std::unique_ptr<ExploreObject>& orphan);
    void loadPickableObjectsFromXml(const TiXmlElement& element);
    void loadGotoObjectsFromXml(const TiXmlElement& element);
    // The hob child: the hidden-object link and the pieces of its targets.
    void generateHobObjectsFromXml(const TiXmlElement& hob);
    void loadIdleScriptFromXml(const TiXmlElement& element);
    void deliverStateEntries();

    std::map<std::string, std::unique_ptr<ExploreObject>> objects_;
    // The same objects in the same order, walked without the tree: a hint
    // request walks every object of many sections.
    std::vector<ExploreObject*> objectsInOrder_;
    std::unique_ptr<ExploreHobLink> hobLink_;
    std::optional<IdleScript> idleScript_;
};
}
