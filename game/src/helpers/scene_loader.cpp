/*
 * Turns scene XML into nodes attached to a scene. The file forms read and parse a document, then
 * pass its root element to the element forms, which end in loadSceneNodeTreeFromXml. That walk
 * swaps an include for the root of the file it names, has createNode choose the node class by tag,
 * adds particles and connected scenes, and calls itself for nested children. The path of the file
 * being loaded goes along, since relative references are resolved against it. An unreadable scene
 * file ends the load with an exception, while an unreadable include costs just its own element.
 */
#include "game/src/helpers/scene_loader.h"

#include "game/src/helpers/lightning_noise_defaults.h"
#include "game/src/helpers/scene_helpers.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_patch2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/random_lightning.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstring>
#include <string_view>

namespace Helpers
{
namespace
{
// Reads and parses a scene file; logs with the caller's name and throws
// TiXmlExt::Exception on failure.
std::unique_ptr<TiXmlDocument> readSceneDocument(const std::string& path, const char* caller)
{
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> data = PhysFsExt::bufferFromFile(path.c_str(), size);
    if (!data)
    {
        ORB_LOG_ERROR("%s(): could not open file \"%s\"!", caller, path.c_str());
        throw TiXmlExt::Exception();
    }
    auto document = std::make_unique<TiXmlDocument>();
    // The size goes along with the pointer, so the bytes need no terminating zero.
    if (!TiXmlExt::parseDocument(*document, std::string_view(reinterpret_cast<const char*>(data.get()), size)))
    {
        ORB_LOG_ERROR("%s(): could not parse file \"%s\": %s", caller, path.c_str(), document->ErrorDesc());
        throw TiXmlExt::Exception();
    }
    // A document can parse and still hold no element. The callers dereference RootElement()
    // without a test of their own and rely on this one.
    if (!document->RootElement())
    {
        ORB_LOG_ERROR("%s(): could not parse file \"%s\": %s", caller, path.c_str(), "no root element");
        throw TiXmlExt::Exception();
    }
    return document;
}

// Reports a wrong root tag but does not stop the load. The element form of createSceneFromXml
// checks, then loadSceneFromXml checks again, so one wrong root is logged more than once.
void checkSceneRoot(const TiXmlElement& element, const std::string& path, const char* caller)
{
    if (element.ValueStr() != "scene")
        ORB_LOG_ERROR("%s(): invalid tag <%s> for scene root (%s)", caller, element.Value(), path.c_str());
}

// Turns the `particles` entries of the first `connected_particles` element into components of
// node. A missing src throws out of the whole load, while a layout that yields no component is
// passed over and the loop goes on.
void attachParticles(const TiXmlElement& element, SceneNode& node, const std::string& path)
{
    const TiXmlElement* connected = element.FirstChildElement("connected_particles");
    if (!connected)
        return;
    for (const TiXmlElement* particles = connected->FirstChildElement("particles"); particles;
         particles = particles->NextSiblingElement("particles"))
    {
        const std::string layout = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(particles, "src"), path);
        const float presim = TiXmlExt::readAttr<float>(particles, "presim", 0.0f);
        // A layout that does not load has been reported by the particle code.
        if (std::unique_ptr<ParticleMesh::Component> component =
                SceneUtils::loadParticlesComponent(layout.c_str(), presim))
            node.attachComponent(component.release());
    }
}

// Creates, attaches and fills the node of one node element; null for an
// element of no known kind.
SceneNode* createNode(const TiXmlElement& element, SceneNode& parent, const std::string& path,
                      SceneNodeAnimationSetCallback* observer, bool& hasFiniteAnimation)
{
    // The view points into the string the element owns, so it holds as long as the element does,
    // which is longer than this call.
    const std::string_view tag = element.ValueStr();
    Scene& scene = parent.getScene();
    const CrcString name(TiXmlExt::readAttr<std::string>(&element, "name", ""));
    if (tag == "node")
    {
        SceneNode* node = scene.createNode(name);
        // Attached before it is filled: if a mandatory attribute then throws, the node already
        // belongs to the tree and goes away with it. The other branches keep this order, except
        // patch2d.
        parent.attachChild(*node);
        fillPropertiesFromXml(element, *node, path, observer, &hasFiniteAnimation);
        return node;
    }
    if (tag == "object2d")
    {
        SceneObject2d* object = scene.createObject2d(name);
        parent.attachChild(*object);
        fillPropertiesFromXml(element, *object, path, observer, &hasFiniteAnimation);
        return object;
    }
    if (tag == "patch2d")
    {
        // A patch needs its grid size at construction, so the factory reads the XML first and
        // returns the patch filled but detached. It destroys the patch itself when filling throws,
        // which is why attaching can wait until here.
        ScenePatch2d* patch = createPatch2dFromXml(scene, observer, element, path, &hasFiniteAnimation);
        parent.attachChild(*patch);
        return patch;
    }
    if (tag == "text")
    {
        SceneText* text = scene.createText(name);
        parent.attachChild(*text);
        // Texts and both lightning kinds take neither the observer nor the flag, so they do not
        // add to the animated node count.
        fillPropertiesFromXml(element, *text, path);
        return text;
    }
    if (tag == "text_ex")
    {
        SceneTextEx* text = scene.createTextEx(name);
        parent.attachChild(*text);
        fillPropertiesFromXml(element, *text, path);
        return text;
    }
    if (tag == "lightning")
    {
        Lightning* lightning = Lightning::create(scene, DefaultLightningNoise, name);
        parent.attachChild(*lightning);
        fillPropertiesFromXml(element, *lightning, path);
        return lightning;
    }
    if (tag == "random_lightning")
    {
        // Nothing but this raw pointer holds the new object until attachChild, so no step that may
        // throw should come between the two.
        auto* lightning = new RandomLightning(scene, name, DefaultLightningNoise);
        parent.attachChild(*lightning);
        fillPropertiesFromXml(element, *lightning, path);
        return lightning;
    }
    return nullptr;
}

// Replaces every occurrence left to right; replaced text is not scanned again.
void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement containing its own pattern
    // still ends. With "X" to "XX", "aXbX" becomes "aXXbX" after the hit at 1; the search goes on
    // from 3, hits at 4 and gives "aXXbXX". The pattern must not be empty, which expandInclude
    // ensures.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
}

std::unique_ptr<Scene2d> createSceneFromXml(const std::string& path, const std::string& name, RenderWnd& window,
                                            SceneNodeAnimationSetCallback* observer, unsigned* animatedNodeCount)
{
    // The document owns the root element handed on below, so it has to live until the scene is
    // built.
    const std::unique_ptr<TiXmlDocument> document = readSceneDocument(path, "createSceneFromXml");
    return createSceneFromXml(*document->RootElement(), window, path, name, observer, animatedNodeCount);
}

std::unique_ptr<Scene2d> createSceneFromXml(const TiXmlElement& sceneElement, RenderWnd& window,
                                            const std::string& path, const std::string& name,
                                            SceneNodeAnimationSetCallback* observer, unsigned* animatedNodeCount)
{
    checkSceneRoot(sceneElement, path, "createSceneFromXml");
    // Destroyed with whatever was attached when loading throws.
    auto scene = std::make_unique<Scene2d>(name, window);
    loadSceneFromXml(*scene, sceneElement, path, observer, animatedNodeCount);
    return scene;
}

void loadSceneFromXml(Scene& scene, const std::string& path, unsigned* animatedNodeCount)
{
    const std::unique_ptr<TiXmlDocument> document = readSceneDocument(path, "loadSceneFromXml");
    loadSceneFromXml(scene, *document->RootElement(), path, nullptr, animatedNodeCount);
}

void loadSceneFromXml(Scene& scene, const TiXmlElement& sceneElement, const std::string& path,
                      SceneNodeAnimationSetCallback* observer, unsigned* animatedNodeCount)
{
    checkSceneRoot(sceneElement, path, "loadSceneFromXml");
    // The new nodes go under the world node beside those already there; nothing is cleared first.
    loadSceneNodeTreeFromXml(scene.getWorld(), sceneElement, path, observer, animatedNodeCount);
}

void loadSceneNodeTreeFromXml(SceneNode& parent, const TiXmlElement& element, const std::string& path,
                              SceneNodeAnimationSetCallback* observer, unsigned* animatedNodeCount)
{
    // Both tags are accepted because the walk starts at a `scene` and calls itself on `children`.
    // Another tag is logged and its child elements are loaded all the same.
    if (element.ValueStr() != "scene" && element.ValueStr() != "children")
        ORB_LOG_ERROR("loadSceneNodeTreeFromXml(): invalid tag <%s> for scene node tree (%s)", element.Value(),
                      path.c_str());
    unsigned count = 0;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        // Declared outside the include branch because nodeElement points into it until the end of
        // the iteration.
        std::unique_ptr<TiXmlElement> expanded;
        const TiXmlElement* nodeElement = child;
        if (child->ValueStr() == "include")
        {
            // No tag is required of the included root, as createNode judges it. A root that is
            // itself an `include` is not expanded again and ends as an unrecognized tag, but
            // includes inside its `children` are expanded by the recursion.
            expanded = expandInclude(nullptr, path, *child);
            if (!expanded)
                continue;
            // From here on the included root stands in for the include element. The path is not
            // switched, so references inside the included text are resolved against the including
            // file.
            nodeElement = expanded.get();
        }
        // Fresh for each element, so a finite animation does not count for the next sibling too.
        // Being a flag, it adds one for a node even when that node has two finite sets.
        bool hasFiniteAnimation = false;
        SceneNode* node = createNode(*nodeElement, parent, path, observer, hasFiniteAnimation);
        // Skipping an unknown element also skips its whole content, nested `children` included.
        if (!node)
        {
            ORB_LOG_WARNING("loadSceneNodeTreeFromXml(): unrecognized tag <%s> (%s)", nodeElement->Value(),
                            path.c_str());
            continue;
        }
        if (hasFiniteAnimation)
            ++count;
        // Particles and connected scenes are added before the nested children exist, so what
        // attachScenesFromXml does to the subtree does not reach those children.
        attachParticles(*nodeElement, *node, path);
        if (const TiXmlElement* connectedDae = nodeElement->FirstChildElement("connected_dae"))
            attachScenesFromXml(nullptr, *connectedDae, *node, path);
        if (const TiXmlElement* children = nodeElement->FirstChildElement("children"))
        {
            // The nested call stores its total instead of adding to it, hence a separate variable.
            // A node with one finite animation and three such children gives 1 + 3 = 4.
            unsigned childCount = 0;
            loadSceneNodeTreeFromXml(*node, *children, path, observer, &childCount);
            count += childCount;
        }
    }
    // Overwrites the caller's value, and is not reached when loading throws.
    if (animatedNodeCount)
        *animatedNodeCount = count;
}

ScenePatch2d* createPatch2dFromXml(Scene& scene, SceneNodeAnimationSetCallback* observer, const TiXmlElement& element,
                                   const std::string& path, bool* hasFiniteAnimation)
{
    unsigned segmentsX = 1;
    unsigned segmentsY = 1;
    if (const TiXmlElement* discretization = element.FirstChildElement("discretization"))
    {
        // Once `discretization` is there, both attributes are mandatory. A missing one throws
        // before any patch has been created.
        segmentsX = TiXmlExt::readAttrChecked<unsigned>(discretization, "segments_x");
        segmentsY = TiXmlExt::readAttrChecked<unsigned>(discretization, "segments_y");
        // A refused grid is replaced as a whole: 0x8 becomes 1x1, not 1x8. This has to be settled
        // before createPatch2d receives the numbers.
        if (!ScenePatch2d::isGridAllowed(segmentsX, segmentsY))
        {
            ORB_LOG_ERROR("createPatch2dFromXml(): %ux%u segments in \"%s\" refused (1 to %u a side, %u in all), "
                          "using 1x1",
                          segmentsX, segmentsY, path.c_str(), ScenePatch2d::MaxCellsPerSide, ScenePatch2d::MaxCells);
            segmentsX = 1;
            segmentsY = 1;
        }
    }
    else
    {
        ORB_LOG_WARNING("createPatch2dFromXml(): no discretization specified, defaulting to %dx%d segments!", 1, 1);
    }
    float vertexAlpha = 1.0f;
    const TiXmlElement* alphaElement = element.FirstChildElement("vertex_alpha");
    // readAttr alone would hide a missing attribute behind its default. Testing for it first lets
    // the absence be logged, and vertexAlpha then keeps its 1.0.
    if (alphaElement && TiXmlExt::attributeText(alphaElement, "default"))
        vertexAlpha = TiXmlExt::readAttr<float>(alphaElement, "default", 1.0f);
    else
        ORB_LOG_WARNING("createPatch2dFromXml(): no default vertex alpha specified, defaulting to %f!", 1.0);

    const CrcString name(TiXmlExt::readAttr<std::string>(&element, "name", ""));
    // The patch is attached nowhere yet, so this pointer is its one owner while the properties are
    // read.
    std::unique_ptr<ScenePatch2d> patch(scene.createPatch2d(name, segmentsX, segmentsY, vertexAlpha));
    try
    {
        fillPropertiesFromXml(element, *patch, path, observer, hasFiniteAnimation);
    }
    catch (...)
    {
        // Just the message is made here; the unique_ptr deletes the patch when the rethrown
        // exception leaves the function.
        ORB_LOG_ERROR("createPatch2dFromXml(): exception!!! deleting created object and rethrowing...");
        throw;
    }
    // The caller now owns the patch and has to attach it, as createNode does.
    return patch.release();
}

std::unique_ptr<TiXmlElement> expandInclude(const char* requiredTag, const std::string& path,
                                            const TiXmlElement& includeElement)
{
    // Messages from here carry the prefix "parseInclude()", not the function's name.
    LoggerPrefix prefix("parseInclude()");
    // A missing src throws, as do missing `what` and `with` below, whereas a file that cannot be
    // read or parsed gives null.
    const std::string source = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&includeElement, "src"), path);
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> data = PhysFsExt::bufferFromFile(source.c_str(), size);
    if (!data)
    {
        ORB_LOG_ERROR("could not open file \"%s\"!", source.c_str());
        return nullptr;
    }
    std::string text(reinterpret_cast<const char*>(data.get()), size);
    // The replacements work on the raw text before parsing, so they can change tags as well as
    // values. They run in document order, each on the result of the one before: "A" to "B"
    // followed by "B" to "C" turns "A" into "C".
    for (const TiXmlElement* replace = includeElement.FirstChildElement("replace"); replace;
         replace = replace->NextSiblingElement("replace"))
    {
        const std::string with = TiXmlExt::attributeTextChecked(replace, "with");
        const std::string what = TiXmlExt::attributeTextChecked(replace, "what");
        // Empty text is found at every position: the replacing would never end.
        if (what.empty())
        {
            ORB_LOG_WARNING("empty \"what\" in <replace> of \"%s\", skipped", source.c_str());
            continue;
        }
        replaceAll(text, what, with);
    }
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("could not parse included XML after replacements");
        return nullptr;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root)
    {
        ORB_LOG_ERROR("included XML is empty");
        return nullptr;
    }
    if (requiredTag && root->ValueStr() != requiredTag)
    {
        ORB_LOG_ERROR("expanded XML root tag <%s> does not match required tag <%s>", root->Value(), requiredTag);
        return nullptr;
    }
    // The root belongs to the local document and dies with it, so the caller gets a deep copy.
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(root->Clone()));
}
}
