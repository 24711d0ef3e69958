#include "spec/menu/menu_post_credits.h"

#include "fini/state_registration.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<PostCredits> postCreditsRegistration;
}

PostCredits::PostCredits() = default;

PostCredits::~PostCredits() = default;

void PostCredits::declare(Fini::StateDesc&)
{
}
}
