#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::TurningOnVeltoCoil
{
// The coil's contacts (the first is the power source) with their fixed links
// and lamps, the wires hanging from them, and the pairs the hint points at.
// Links, wires and hints name contacts by id; a list index is a contact's index.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz14_turning_on_velto_coil";

    struct LightDesc
    {
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector2 pivot{0.0f, 0.0f};
    };

    struct ContactDesc
    {
        std::uint32_t id = 0;
        std::optional<std::string> texture;
        // None: the contact's own picture is hit-tested.
        std::optional<std::string> mask;
        float maskWidth = 0.0f;
        float maskHeight = 0.0f;
        // In the contact's own coordinates before its pivot is taken off.
        float maskX = 0.0f;
        float maskY = 0.0f;
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector2 pivot{0.0f, 0.0f};
        std::vector<std::uint32_t> links;
        std::vector<LightDesc> lights;
        bool canConnect = true;
    };

    struct WireDesc
    {
        Vector3 startCleatPosition{0.0f, 0.0f, 0.0f};
        Vector2 startCleatPivot{0.0f, 0.0f};
        // Where the plug rests after a reset.
        Vector3 endCleatPosition{0.0f, 0.0f, 0.0f};
        Vector2 endCleatPivot{0.0f, 0.0f};
        // None when the file names a contact that is not there.
        std::optional<std::uint32_t> parentContact;
        std::optional<std::uint32_t> skipContact;
    };

    struct HintDesc
    {
        std::uint32_t contact = 0;
        std::uint32_t connectedTo = 0;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    // The first contact with that id.
    std::optional<std::size_t> findContactIndex(std::uint32_t id) const;

    std::size_t getContactCount() const { return contacts_.size(); }
    std::size_t getWireCount() const { return wires_.size(); }
    std::size_t getHintCount() const { return hints_.size(); }
    // Indices must lie within the lists.
    const ContactDesc& getContact(std::size_t index) const { return contacts_[index]; }
    const WireDesc& getWire(std::size_t index) const { return wires_[index]; }
    const HintDesc& getHint(std::size_t index) const { return hints_[index]; }

    std::string greenTexture_;
    std::string redTexture_;
    std::optional<std::string> startCleatTexture_;
    std::string endCleatTexture_;
    std::string wireTexture_;
    std::string maskTexture_;
    float maskWidth_ = 1.0f;
    float maskHeight_ = 1.0f;
    float maskX_ = 0.0f;
    float maskY_ = 0.0f;

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    // A named contact that is not there is logged and left out.
    std::optional<std::uint32_t> knownContact(std::uint32_t id, const char* what) const;

    std::vector<ContactDesc> contacts_;
    std::vector<WireDesc> wires_;
    std::vector<HintDesc> hints_;
};
}
