/*
 * Stores a value as a type tag with one slot per type. The constructors set the tag and its slot
 * together; copying and serializing pick the slot by the tag, and the getters check it.
 */
#include "game/src/gamecore/variable_val.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <utility>

namespace Gamecore
{
VariableVal::VariableVal(std::string text) : type_(VVT_String), string_(std::move(text)) {}

VariableVal::VariableVal(float number) : type_(VVT_Number), number_(number) {}

VariableVal::VariableVal(bool flag) : type_(VVT_Bool), bool_(flag) {}

// Goes through the assignment, so the rule for unused slots is kept in one place.
VariableVal::VariableVal(const VariableVal& other)
{
    *this = other;
}

// Only the slot of the value's type carries meaning; the others are reset.
VariableVal& VariableVal::operator=(const VariableVal& other)
{
    if (this == &other)
        return *this;
    type_ = other.type_;
    string_ = type_ == VVT_String ? other.string_ : std::string();
    number_ = type_ == VVT_Number ? other.number_ : 0.0f;
    bool_ = type_ == VVT_Bool && other.bool_;
    return *this;
}

const std::string& VariableVal::getString() const
{
    ORB_CHECK(type_ == VVT_String);
    return string_;
}

float VariableVal::getNumber() const
{
    ORB_CHECK(type_ == VVT_Number);
    return number_;
}

bool VariableVal::getBool() const
{
    ORB_CHECK(type_ == VVT_Bool);
    return bool_;
}

void VariableVal::serialize(SerializeArchive& arc)
{
    // The tag goes first because loading overwrites storedType, and the switch then reads the slot
    // of the loaded type, not of the one held before.
    auto storedType = static_cast<std::int32_t>(type_);
    arc % storedType;
    type_ = static_cast<Type>(storedType);
    switch (type_)
    {
    case VVT_String:
        arc % string_;
        break;
    case VVT_Number:
        arc % number_;
        break;
    case VVT_Bool:
        arc % bool_;
        break;
    // VVT_None has no slot, so nothing follows its tag.
    default:
        break;
    }
}
}
