#pragma once

#include "engine/externals/rs/resource_update_callback.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Gamecore
{
// The settings of the ether's symbol hunt, read from its configuration file.
// Any failed rule or missing element or attribute logs and sets every value
// back to its default; the three path strength values are only checked.
class EtherConfig : public ResourceUpdateCallback
{
public:
    static constexpr const char* configFilePath = "/scenes/ether_world/config.xml";

    // A location that shows the hidden symbols symbolIdMin..symbolIdMax in
    // its hide slots.
    struct SymbolLocation
    {
        std::string name; // absolute virtual path of the location file
        std::uint32_t symbolIdMin = 0;
        std::uint32_t symbolIdMax = 0;
        std::uint32_t numSymbolHideSlots = 0;
    };

    // Reads the configuration file.
    EtherConfig();

    // Defaults first, then the file; references resolve against resourceName.
    void load(const std::string& resourceName);
    // The same with the file's text handed in.
    void loadFromText(std::string_view text, const std::string& resourceName);
    void resourceChanged(const std::string& resourceName) override;

    // quantity / numThreads; the rules keep both so that it divides evenly.
    std::uint32_t symbolsPerThread() const { return numThreads_ ? quantity_ / numThreads_ : 0; }

    std::vector<SymbolLocation> symbolLocations_;

    std::uint32_t quantity_;
    float progressSpeed_; // 1 / animation_full_cycle_time
    std::uint32_t numVisible_;
    float minDistance_;
    float minReappearTime_;
    float activeTime_;
    float maxDeactivationDelay_;
    std::string activeAnimSet_;
    float startCenterProgress_;
    float endCenterProgress_;
    float activeProgress_;
    float centerFadeMinAlpha_;
    float foundFadeOutSpeed_;

    std::uint32_t numThreads_;
    float pathMinAlpha_;
    float strengthFlashSpeed_;
    float strengthFadeBackSpeed_;
    float strengthFlashAddition_;

    float hurryInterval_;
    float hurryDelayAfterActiveSymbol_;
    std::string hurryScript_;

    std::uint32_t almostSolvedThreshold_;
    float almostSolvedDelay_;
    std::string almostSolvedScript_;

    std::string onFinishScript_;
    float onFinishDelay_;

private:
    void setDefaults();
    void parse(std::string_view text, const std::string& resourceName);
};
}
