#pragma once

#include <string>

namespace Gamecore
{
// Two inventory items that make a third when the player holds both.
class InventoryItemCombo
{
public:
    InventoryItemCombo(std::string item1, std::string item2, std::string result);

    const std::string& getItem1() const { return item1_; }
    const std::string& getItem2() const { return item2_; }
    const std::string& getResult() const { return result_; }

    bool hasComponent(const std::string& name) const { return name == item1_ || name == item2_; }
    // The component that is not name; name must be one of the two.
    const std::string& getOtherComponent(const std::string& name) const;

private:
    std::string item1_;
    std::string item2_;
    std::string result_;
};
}
