#pragma once

namespace FsmStates
{
// The body of an open cutscene, owned by `CutsceneOpened`: either scripts
// drive the running location (`ScriptedCutsceneCore`) or a video plays in an
// image of the cutscene's layout (`VideoCutsceneCore`). The open state calls
// `setPaused` on every update, `update` on every update while the game is
// not paused, `render` on every draw, `pausesLocation`/`isVideo` when it
// opens and when it closes, and `setPaused(false)` when it finishes.
class CutsceneCore
{
public:
    // What `update` asks of the open state.
    enum UpdateResult : int
    {
        GoOn = 0,
        Finish = 1,
        FinishWithSkipScript = 2,
    };

    CutsceneCore() = default;
    virtual ~CutsceneCore() = default;

    virtual int update(float dt) = 0;
    virtual void render() = 0;
    virtual bool pausesLocation() const = 0;
    virtual bool isVideo() const = 0;
    virtual void setPaused(bool paused) = 0;

    CutsceneCore(const CutsceneCore&) = delete;
    CutsceneCore& operator=(const CutsceneCore&) = delete;
};
}
