#pragma once

#include "engine/internals/serialize/serializable.h"

#include <cstdint>
#include <string>

namespace Gamecore
{
// The value of a game variable: a text, a number or a boolean.
class VariableVal final : public Serializable
{
public:
    enum Type : std::int32_t
    {
        // Only in a value made to be loaded into.
        VVT_None = 0,
        VVT_String = 1,
        VVT_Number = 2,
        VVT_Bool = 3,
    };

    VariableVal() = default;
    explicit VariableVal(std::string text);
    // Keeps a literal from turning into a boolean.
    explicit VariableVal(const char* text) : VariableVal(std::string(text)) {}
    explicit VariableVal(float number);
    explicit VariableVal(bool flag);
    VariableVal(const VariableVal& other);
    VariableVal& operator=(const VariableVal& other);

    Type getType() const { return type_; }
    // Each logs a failed check when the type differs, and still answers its slot.
    const std::string& getString() const;
    float getNumber() const;
    bool getBool() const;

    void serialize(SerializeArchive& arc) override;

private:
    Type type_ = VVT_None;
    std::string string_;
    float number_ = 0.0f;
    bool bool_ = false;
};
}
