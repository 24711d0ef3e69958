#pragma once

#include "game/src/fsm/fsm_config.h"

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector2.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Scene2d;
class SceneObject2d;
class SceneText;

namespace FsmStates
{
// The scrolling credits: the lines of "credits/credits.txt" as text nodes in a
// scene of their own, moved across the screen, each shown only while it lies
// wholly inside the band, with a fader that covers and uncovers the screen at
// the start and at the end. The owner draws the scene and decides when to leave.
class CreditsCore
{
public:
    static constexpr const char* textFile = "credits/credits.txt";
    static constexpr float sceneWidth = 1024.0f;
    static constexpr float sceneHeight = 768.0f;

    CreditsCore(const FsmConfigValues::Credits& config, bool startCovered,
                const std::optional<std::string>& faderTexture = std::nullopt);
    ~CreditsCore();
    CreditsCore(const CreditsCore&) = delete;
    CreditsCore& operator=(const CreditsCore&) = delete;

    void update(float dt);
    void startExitFade(bool withFadeIn);
    bool isExitFadeFinished() const;
    bool areAllLinesFinished() const { return allLinesFinished_; }
    // The lines are on screen: from the first full cover until the closing one.
    bool isTextShown() const;

    Scene2d& getScene() const { return *scene_; }
    // The text node of each line, in file order.
    std::vector<SceneText*> getLineNodes() const;
    float getFaderOpacity() const { return opacity_.current_.x; }

private:
    struct Line
    {
        SceneText* node = nullptr;
        Vector2 start;
        float time = 0.0f;
        float visibleTime = 0.0f;
        float extent = 0.0f;
        bool finished = false;
    };

    void createClipper();
    void layOutLines();
    void stepLine(Line& line, float dt) const;
    void setContentVisible(bool visible);

    const FsmConfigValues::Credits& config_;
    std::unique_ptr<Scene2d> scene_;
    SceneObject2d* textContainer_ = nullptr;
    SceneObject2d* clipper_ = nullptr;
    std::vector<Line> lines_;
    bool allLinesFinished_ = false;
    SceneObject2d* fader_ = nullptr;
    ValueChanger<Vector1> opacity_;
    bool exiting_ = false;
    bool exitFadeWithFadeIn_ = false;
};
}
