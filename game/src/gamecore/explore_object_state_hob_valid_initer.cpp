#include "game/src/gamecore/explore_object_state_hob_valid_initer.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/helpers/scene_loader.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gamecore::Sections
{
ExploreObjectStateHobValidIniter::ExploreObjectStateHobValidIniter(const TiXmlElement& element, std::string sectionFile,
                                                                   float scale, bool found)
    : element_(std::make_unique<TiXmlElement>(element)), sectionFile_(std::move(sectionFile)), scale_(scale),
      found_(found)
{
    TiXmlElement* texture = element_->FirstChildElement("texture");
    if (!texture || TiXmlExt::readAttr<bool>(texture, "no_suffix", false))
        return;
    if (const char* source = texture->Attribute("src"))
        texture->SetAttribute("src", std::string(source) + (found_ ? "_fx" : "_scene"));
}

ExploreObjectStateHobValidIniter::~ExploreObjectStateHobValidIniter() = default;

SceneNode* ExploreObjectStateHobValidIniter::initState(Scene& scene)
{
    SceneObject2d* object = scene.createObject2d(CrcString("<hob_obj>"));
    try
    {
        Helpers::fillPropertiesFromXml(*element_, *object, sectionFile_);
    }
    catch (const TiXmlExt::Exception&)
    {
        // Logged by the reader; the object keeps what was read.
    }

    if (object->getScale() != scale_)
        object->setScale(scale_);

    if (found_)
    {
        const TiXmlElement* positionFound = element_->FirstChildElement("position_found");
        if (!positionFound)
            ORB_LOG_ERROR("<position_found /> tag not found.");
        else
        {
            try
            {
                const float x = TiXmlExt::readAttrChecked<float>(positionFound, "x");
                const float y = TiXmlExt::readAttrChecked<float>(positionFound, "y");
                TiXmlExt::readAttrChecked<float>(positionFound, "z");
                object->setPosition(Vector3(x, y, -200.0f));
            }
            catch (const TiXmlExt::Exception&)
            {
                // Logged by the reader; the position stays.
            }
        }
    }

    // Centred on its pivot, its top-left corner stays where it was placed.
    // Views are built on the loader thread, where the picture is still
    // queued: the object then centres itself once it has loaded.
    if (!element_->FirstChildElement("pivot"))
        object->centerPivot(true);
    return object;
}
}
