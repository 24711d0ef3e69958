#pragma once

#include "engine/internals/tinyxml_ext/crc_string.h"
#include "engine/internals/serialize/serializable.h"

#include <string>
#include <vector>

class SceneBone;
class SceneCamera;
class SceneCameraOrtho;
class SceneCameraPerspective;
class SceneLight;
class SceneNode;
class SceneObject2d;
class ScenePatch2d;
class SceneText;
class SceneTextEx;
class SceneTexturedLine2d;
class View;

// Owns one tree of scene nodes and steps it once a frame.
class Scene : public Serializable
{
public:
    explicit Scene(const std::string& name);
    Scene(const Scene& other);
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene();

    static Scene* clone(const Scene& other);

    void serialize(SerializeArchive& arc) override;

    // Deletes the marked nodes (the tree's and the loose ones) first, then
    // steps the tree.
    void update(float dt);
    void forceRefresh(SceneNode* node = nullptr);
    // Prepares a node (the world when none) and every descendant for drawing,
    // enabled or not.
    void updateBeforeRenderRecursive(SceneNode* node = nullptr);
    void updateRecursive(SceneNode& node, float dt);
    void updateDirtyRecursive(SceneNode& node);
    void updateDirtyAncestors(SceneNode& node);
    // True when the given node itself was deleted.
    bool deleteMarkedNodes(SceneNode& node);
    // Called by SceneNode: a marked node without a parent waits here for the
    // next update, since it may have been marked from inside its own update.
    void deleteLater(SceneNode& node);
    // Called by SceneNode when one of this scene's nodes gets its mark, and
    // when a marked one goes.
    void countMarked() { ++markedNodes_; }
    void forgetMarked(const SceneNode& node);

    // Node factories; the new node is attached nowhere.
    SceneNode* createNode(const CrcString& name);
    SceneBone* createBone(const CrcString& name);
    SceneObject2d* createObject2d(const CrcString& name);
    // Cell counts as ScenePatch2d::isGridAllowed takes them; the alpha is
    // clamped to 0..1.
    ScenePatch2d* createPatch2d(const CrcString& name, unsigned cellsX, unsigned cellsY, float defaultVertexAlpha);
    SceneTexturedLine2d* createTexturedLine2d(const CrcString& name);
    // Text nodes drawn with the material "materials/text".
    SceneText* createText(const CrcString& name);
    SceneTextEx* createTextEx(const CrcString& name);
    SceneCameraOrtho* createCameraOrtho(const CrcString& name, float width, float height, float nearPlane,
                                        float farPlane, int sizeMode);
    SceneCameraPerspective* createCameraPerspective(const CrcString& name, float fovDegrees, float nearPlane,
                                                    float farPlane);

    // The topmost 2D object under a point in logical pixels, or null.
    SceneObject2d* pickObject2dAt(unsigned x, unsigned y);

    const std::string& getName() const { return name_; }
    SceneNode& getWorld() const { return *world_; }

    // Registrations for the current frame; emptied by every update.
    void addLight(const SceneLight* light) { lights_.push_back(light); }
    const std::vector<const SceneLight*>& getLights() const { return lights_; }
    void addExtraView(View* view) { extraViews_.push_back(view); }
    const std::vector<View*>& getExtraViews() const { return extraViews_; }

    // Multiplies every renderable's opacity while a camera draws the scene
    // at an opacity; 1 otherwise.
    float getDrawOpacity() const { return drawOpacity_; }
    void setDrawOpacity(float opacity) { drawOpacity_ = opacity; }

private:
    void deleteMarkedLooseNodes();

    std::string name_;
    SceneNode* world_ = nullptr;
    std::vector<SceneNode*> markedLoose_;
    // Marked nodes in the tree or loose: with none the tree is not walked.
    size_t markedNodes_ = 0;
    std::vector<const SceneLight*> lights_;
    std::vector<View*> extraViews_;
    float drawOpacity_ = 1.0f;
};

// What a renderer draws a scene with.
class CameraGetter
{
public:
    virtual SceneCamera* getCamera() = 0;

protected:
    ~CameraGetter() = default;
};
