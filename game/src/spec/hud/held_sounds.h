#pragma once

#include <boost/intrusive_ptr.hpp>

#include <initializer_list>
#include <vector>

class Sound;

namespace FsmStates::HudStates
{
// Sounds a section plays on a pointer's move, loaded at once and held for the
// section's life: a sound still loading when it is played plays nothing.
class HeldSounds
{
public:
    explicit HeldSounds(std::initializer_list<const char*> names);
    ~HeldSounds();
    HeldSounds(const HeldSounds&) = delete;
    HeldSounds& operator=(const HeldSounds&) = delete;

private:
    std::vector<boost::intrusive_ptr<Sound>> sounds_;
};
}
