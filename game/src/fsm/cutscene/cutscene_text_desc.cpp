/*
 * Builds one subtitle entry of a cutscene from values already parsed, taking over its strings and
 * checking that its ending rules do not contradict each other.
 */
#include "game/src/fsm/cutscene/cutscene_opened.h"

#include "engine/internals/logger/logger.h"

#include <utility>

namespace FsmStates
{
CutsceneOpened::TextDesc::TextDesc(std::optional<float> time, std::optional<std::string> startScript,
                                   std::string textId, std::string voice, std::optional<std::string> voiceEndScript,
                                   std::optional<float> duration, bool durationAuto, bool autoAdvance, bool nextOnEnd,
                                   bool skipOnEnd)
    : time_(time), startScript_(std::move(startScript)), textId_(std::move(textId)), voice_(std::move(voice)),
      voiceEndScript_(std::move(voiceEndScript)), duration_(duration), durationAuto_(durationAuto),
      autoAdvance_(autoAdvance), nextOnEnd_(nextOnEnd), skipOnEnd_(skipOnEnd)
{
    // readTexts keeps these rules: a duration is either a number or voice-driven, and a
    // voice-driven one needs a voice.
    ORB_CHECK(!duration_ || !durationAuto_);
    ORB_CHECK(!durationAuto_ || !voice_.empty());
    ORB_CHECK(!nextOnEnd_ || !skipOnEnd_);
}
}
