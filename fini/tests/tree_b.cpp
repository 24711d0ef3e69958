#include "fini/tests/tree.h"

#include "fini/state_registration.h"

namespace TestTree
{
B::B() : Plain<B>("B")
{
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    Journal::add(std::string("B got ") + (parameters ? parameters->text : "none"));
    // Default children are built after their parent, within the same entering.
    getFsm().setParameters(B1::Parameters{"from B"});
}

const Fini::StateRegistration<C> cRegistration;
const Fini::StateRegistration<B> bRegistration;
}
