#pragma once

#include "engine/internals/serialize/serializable.h"

#include <boost/noncopyable.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;

namespace Gamecore::Sections
{
class Explore;
class ExploreHobLinkGroup;
class ExploreHobLinkObject;
class ExploreObject;

// The hidden-object play of an explore section: groups of possible targets,
// each made of explore objects of the section; the rounds of the section
// file, each a sequence of stages naming targets to find; the current stage;
// the ids of the targets found so far; and other hidden-object sections
// whose finds count here as well. Built with its section, possibly on the
// location-loading thread; everything else runs on the main thread.
class ExploreHobLink final : public Serializable, private boost::noncopyable
{
public:
    struct RoundStageDesc final : public Serializable
    {
        // Defaulted out of line: the member initialisers below count only
        // once the enclosing class is complete, which holds an optional of it.
        RoundStageDesc();

        std::string roundId;
        std::uint32_t stageIndex = 0;
        std::optional<std::string> cursor;
        std::optional<std::string> finishScript;
        // The first piece of every target, in target order.
        std::vector<std::string> pieceNames;
        bool entered = false;
        std::optional<std::string> firstEnterScript;

        // Round id, stage index, finish script and piece names only.
        void serialize(SerializeArchive& arc) override;
    };

    using LinkedHob = std::pair<std::string, std::string>; // location path, section name

    // Keeps a copy of the rounds element, read again at every round start.
    ExploreHobLink(Explore& section, bool imageMode, const TiXmlElement& rounds);
    ~ExploreHobLink();

    // Adds what the stage scripts of the hob element use to the section's
    // resources, so that they load with the section.
    static void addStageScriptDependencies(Explore& section, const TiXmlElement& hob);
    // The linked hobs and the groups of the hob element, with the pieces of
    // every target added to the section. A missing required attribute or
    // element throws TiXmlExt::Exception; what was built before stays.
    void readTargetsFromXml(const TiXmlElement& hob);

    // Makes that stage of that round current; a missing round or stage
    // leaves none.
    void initHobRound(const std::string& roundId, std::uint32_t stageIndex);
    // Goes on to the next stage when the current one is complete and
    // winning is allowed, then runs the completed stage's finish script.
    bool startNextRound(bool changingCountsAsFound);
    // Stage 0 of the current round again, forgetting what was found since
    // the round started.
    void restartRound();
    // Runs the current stage's first-enter script and marks it entered.
    void enterStage();
    // Sends every piece settled in "active" to "active_clicked", then to
    // "found"; returns how many.
    std::size_t findAllTargets();

    bool hasUnfoundTarget(bool changingCountsAsFound) const;
    bool wasFound(const std::string& id) const { return foundIds_.contains(id); }
    void addFoundId(const std::string& id) { foundIds_.insert(id); }
    ExploreHobLinkObject* findTargetOfObject(const ExploreObject& object) const;
    // Whether a linked section found the id (linked sections that cannot be
    // reached are logged and passed over).
    bool hasLinkedFoundObject(const std::string& id) const;

    bool isWinAllowed() const { return winAllowed_; }
    void setWinAllowed(bool allowed) { winAllowed_ = allowed; }

    void serialize(SerializeArchive& arc) override;

    Explore& getSection() const { return section_; }
    bool isImageMode() const { return imageMode_; }
    const std::vector<LinkedHob>& getLinkedHobs() const { return linkedHobs_; }
    ExploreHobLinkGroup* findGroup(const std::string& id) const;
    const std::vector<ExploreHobLinkObject*>& getTargets() const { return targets_; }
    const std::optional<RoundStageDesc>& getCurrentStage() const { return currentStage_; }
    const std::optional<std::string>& getStageFinishScript() const { return stageFinishScript_; }
    const std::set<std::string>& getFoundIds() const { return foundIds_; }
    const std::set<std::string>& getDrawnIds() const { return drawnIds_; }
    void clearDrawnIds() { drawnIds_.clear(); }

private:
    void readTarget(ExploreHobLinkGroup& group, const TiXmlElement& element);
    // One piece: an explore object of the section with the five hob states,
    // the hob script and the disappearing transfer; none when the section
    // already has an object of that name.
    ExploreObject* createHobObject(const TiXmlElement& element, const std::string& name);
    const TiXmlElement* findRound(const std::string& roundId) const;
    void chooseTargets(const TiXmlElement& stage, bool playUnique);
    std::optional<std::string> resolveScript(const TiXmlElement& stage, const char* tag) const;

    Explore& section_;
    std::vector<LinkedHob> linkedHobs_;
    bool imageMode_;
    std::map<std::string, std::unique_ptr<ExploreHobLinkGroup>> groups_;
    std::vector<ExploreHobLinkObject*> targets_;
    std::optional<std::string> stageFinishScript_;
    std::optional<std::string> stageFirstEnterScript_;
    std::unique_ptr<TiXmlElement> rounds_;
    std::optional<RoundStageDesc> currentStage_;
    std::set<std::string> foundIds_;
    std::set<std::string> roundStartFoundIds_;
    std::set<std::string> drawnIds_;
    bool winAllowed_ = true;
};
}
