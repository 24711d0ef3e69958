#pragma once

#include "engine/internals/engine/scene_text.h"
#include "engine/internals/math/vector3.h"

#include <optional>
#include <vector>

// Text whose characters carry an alpha and an offset of their own and can be
// faded in or out one after another. A character is a quad of the mesh:
// spaces count, newlines and characters without a glyph do not.
class SceneTextEx : public SceneText
{
public:
    SceneTextEx(Scene& scene, const CrcString& name, Material& material);
    // Copies the fade state and per-character values too (font and text not).
    SceneTextEx(const SceneTextEx& source, Scene& scene);
    ~SceneTextEx() override;

    SceneNode* cloneSelf(Scene& scene) const override { return new SceneTextEx(*this, scene); }
    void preAnimate(float dt) override;
    void updateMeshEx(MeshVertexData& vertices, bool borders) override;

    // Character i starts i delays after the first; each takes timePerChar.
    void startCharacterwiseFadeIn(float timePerChar, float nextCharDelay);
    void startCharacterwiseFadeOut(float timePerChar, float nextCharDelay);
    // Jumps to the end of a running fade; false when none runs.
    bool finishCharacterwiseFade();
    void setCharacterwiseFadePaused(bool paused);
    bool isCharacterwiseFadePaused() const;
    bool isFadingIn() const { return fadingIn_; }
    bool isFadingOut() const { return fadingOut_; }
    bool isFading() const { return fadingIn_ || fadingOut_; }
    // The timing of the last fade started (0 before any).
    float getTimePerChar() const { return timePerChar_; }
    float getNextCharDelay() const { return nextCharDelay_; }

    // An offset equal to the stored one leaves the node clean.
    void setCharacterOffset(unsigned index, const Vector3& offset);
    const std::vector<float>& getCharacterAlphas() const { return alphas_; }
    const std::vector<Vector3>& getCharacterOffsets() const { return offsets_; }

private:
    void fadeStep(float dt);
    void startFade(bool fadeIn, float timePerChar, float nextCharDelay);

    std::vector<float> alphas_;
    std::vector<Vector3> offsets_;
    bool fadingIn_ = false;
    bool fadingOut_ = false;
    bool paused_ = false;
    float timePerChar_ = 0.0f;
    float nextCharDelay_ = 0.0f;
    unsigned firstActive_ = 0;
    unsigned lastStarted_ = 0;
    float timeToNextStart_ = 0.0f;
    std::optional<float> pendingAlpha_;
};
