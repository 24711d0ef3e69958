#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Gui
{
// Turns the text keys of layouts and game code into displayed text. The game
// installs its own before it creates GUI managers.
class Localizer : public virtual IntrusivePtrBase
{
public:
    Localizer() = default;
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    virtual std::wstring localize(const std::string& key) = 0;
};

using LocalizerPtr = boost::intrusive_ptr<Localizer>;

// Shows the key itself, decoded from UTF-8.
class LocalizerDefault : public Localizer
{
public:
    std::wstring localize(const std::string& key) override;
};
}
