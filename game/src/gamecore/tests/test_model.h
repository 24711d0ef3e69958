#pragma once

#include "gamecore/location_base.h"
#include "gamecore/model.h"
#include "gamecore/tests/test_script_context.h"

#include <memory>
#include <string>

namespace GamecoreTest
{
// A model of one empty location "/test/place.loc" (the current one) whose
// objects run their scripts in a TestScriptContext. Needs the resource
// system; sections are added by the test.
struct TestModel
{
    explicit TestModel(const std::string& locationPath = "/test/place.loc") : model("/test", 0)
    {
        context.initDependencyParser();
        model.initialize(context);
        location = &model.addLocation(std::make_unique<Gamecore::LocationBase>(locationPath, model));
        location->setLoaded(true);
        model.setCurrentLocationName(location->getName());
    }

    TestScriptContext context;
    Gamecore::Model model;
    Gamecore::LocationBase* location = nullptr;
};
}
