#pragma once

#include "engine/internals/math/vector3.h"

namespace FsmStates
{
// Where the last in-game message box with a picture showed its picture's
// centre, in screen coordinates; items a message box hands over start their
// flight there. It keeps the last value.
class MessageBoxPictureCentre
{
public:
    static const Vector3& get() { return centre_; }
    static void set(const Vector3& centre) { centre_ = centre; }

private:
    static inline Vector3 centre_{};
};
}
