#pragma once

#include "fsm/fsm_config.h"

// The product's configuration. The product's own file and keys are not read
// yet: its hooks succeed without reading anything.
class SpecFsmConfig : public FsmConfig
{
protected:
    void onInitialized() override {}
    void setGameSpecificDefaults() override {}
    bool loadGameSpecific() override { return true; }
};
