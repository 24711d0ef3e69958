#pragma once

#include "engine/internals/animation/animation_set.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/serialize/serializable.h"
#include "game/src/spec/ether/gamecore/ether_config.h"
#include "game/src/spec/ether/gamecore/ether_symbol.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class SceneNode;

namespace Gamecore
{
class LocationBase;
class Model;
class Section;

namespace Sections
{
class Explore;
class ExploreObjectState;
}

// The ether's symbol hunt. Numbered symbols drift along path threads in the
// symbol locations; now and then one stops and becomes active, and the
// unfound symbols show in the locations' hide slots until the player clicks
// the active one there (which credits a thread and fades the symbol out) or
// its time runs out. Scripts hurry the player, mark the hunt almost solved
// and finish it. Everything shown is explore objects of the symbol
// locations' main sections; random draws come from Random15.
class Ether : public Serializable
{
public:
    using AnimationSetPtr = boost::intrusive_ptr<AnimationSet<SceneNode>>;

    // Reads the configuration file.
    explicit Ether(Model& model);

    // One frame: the finish delay anywhere, the rest only in a symbol location.
    void update(float dt);
    // The player clicked the symbol of this id in a hide slot.
    void onSymbolClick(std::uint32_t id);
    bool isSolved() const;
    // Back to the start; the next update in a symbol location makes new symbols.
    void reset();
    // Solves the hunt at once; the finish still runs after its delay.
    void skip();

    // After loading a record, or when the configuration changed under it:
    // fits the state to the configuration so that nothing indexes past it.
    void fitToConfig();

    void serialize(SerializeArchive& arc) override;

    EtherConfig& getConfig() { return cfg_; }
    const std::vector<EtherSymbol>& getSymbols() const { return symbols_; }
    const std::optional<std::uint32_t>& getActiveSymbolId() const { return activeSymbolId_; }
    float getActiveTime() const { return activeTime_; }
    const std::vector<std::uint32_t>& getThreadFoundCounts() const { return threadFoundCounts_; }
    float getHurryTimer() const { return hurryTimer_; }
    const std::optional<float>& getAlmostSolvedTimer() const { return almostSolvedTimer_; }
    const std::optional<float>& getOnFinishDelay() const { return onFinishDelay_; }
    // The alpha a thread shows when it does not flash.
    float getThreadBaseAlpha(std::uint32_t thread) const;
    bool isThreadFlashing(std::uint32_t thread) const { return threadFlashes_.contains(thread); }

    bool isSymbolActive(std::uint32_t id) const { return activeSymbolId_ == id; }
    bool isSymbolInCenter(std::uint32_t id) const;
    bool isSymbolAtActiveProgress(std::uint32_t id) const;
    bool isAnyOtherSymbolNearby(std::uint32_t id) const;
    std::uint32_t countUnsolvedSymbols() const;
    // While no symbol stands still: the unfound one that will stop next, the
    // nearest before the stopping point that may still stop on this pass.
    // The hint points at it; a standing symbol is caught in its slot.
    std::optional<std::uint32_t> findNextSymbolToCatch() const;
    // The index of the configured symbol location of that location file.
    std::optional<std::size_t> findSymbolLocation(const LocationBase& location) const;

private:
    struct ThreadFlash
    {
        ValueChanger<Vector1> alpha;
        bool fadingBack = false;
    };

    void refreshSymbolArray();
    void spreadFreshSymbols();
    void updatePathThreads(Sections::Explore& section, float dt);
    void stepSymbol(EtherSymbol& symbol, float dt);
    void showSymbol(Sections::Explore& section, EtherSymbol& symbol, bool next, float dt);
    void showAnimatedNode(SceneNode& node, EtherSymbol& symbol, bool active, float dt);
    // Only the next symbol to catch is a hint target; its locator rides with it.
    void offerHint(Sections::ExploreObjectState& state, SceneNode* picture, bool next);
    void updateScripts(float dt);
    void deactivate(EtherSymbol& symbol);
    void showHiddenSymbols();
    void hideHiddenSymbols();
    // The location's main explore section, or none (logged).
    Sections::Explore* findSymbolSection(const EtherConfig::SymbolLocation& place) const;
    static void gotoState(Sections::Explore& section, const std::string& object, const std::string& state);
    void playSfx(const char* id);
    void runScript(const std::string& reference);
    void creditThread();
    // The object of the main section's current state, or none (logged).
    Sections::ExploreObjectState* findShownState(Sections::Explore& section, const char* name) const;
    float centerFadeTime(const EtherSymbol& symbol) const;

    EtherConfig cfg_;
    Model& model_;
    std::vector<EtherSymbol> symbols_;
    std::optional<std::uint32_t> activeSymbolId_;
    float activeTime_ = 0.0f;
    std::vector<std::uint32_t> threadFoundCounts_;
    float hurryTimer_;
    bool almostSolved_ = false;
    std::optional<float> almostSolvedTimer_;
    std::optional<float> onFinishDelay_;
    std::map<std::uint32_t, ThreadFlash> threadFlashes_;
    AnimationSetPtr activeAnimSet_;
    AnimationSetPtr centerFadeAnimSet_;

    // Reused every frame.
    std::vector<SceneNode*> nodes_;
    std::vector<float> pathProgresses_;
    std::vector<std::uint32_t> freshIds_;
    std::vector<std::uint32_t> idleIds_;
    std::vector<std::uint32_t> unfinishedThreads_;
    std::vector<std::pair<float, float>> gaps_;
};
}
