#pragma once

#include <boost/intrusive_ptr.hpp>

#include <memory>

class Material;
class Scene2d;
class SceneObject2d;
class Texture;

namespace FsmStates::LocationStates
{
// The material and its pictures loaded before the caller goes on, in the
// groups of the moment: an effect drawn through a material still loading
// shows a black screen.
boost::intrusive_ptr<Material> loadScreenMaterialAtOnce(const char* name);

// A screen-sized 2-D scene with one quad that shows a given picture through
// a material: how screen effects put the location view on the screen.
class ScreenPicture
{
public:
    static constexpr const char* quadName = "back_obj";

    ScreenPicture(const char* sceneName, const char* material);
    ~ScreenPicture();
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;

    void update(float dt);
    // Draws the picture at full opacity to the current target; the quad
    // takes a new instance only when the picture changed.
    void draw(Texture& picture);

    Scene2d& getScene() const { return *scene_; }
    SceneObject2d& getQuad() const { return *quad_; }

private:
    std::unique_ptr<Scene2d> scene_;
    SceneObject2d* quad_;
};
}
