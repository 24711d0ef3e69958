#pragma once

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/explore_object_state_empty_initer.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/gamecore/transfer.h"
#include "game/src/helpers/tests/mounted_scratch.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GamecoreTest
{
inline TiXmlElement sectionElement(const char* name)
{
    TiXmlElement element("section");
    element.SetAttribute("name", name);
    return element;
}

// A transfer that finishes after a number of updates and records its calls.
class CountingTransfer : public Gamecore::Sections::ExploreObjectStateTransfers::Transfer
{
public:
    explicit CountingTransfer(int updatesToFinish) : updatesToFinish_(updatesToFinish) {}

    void doStart(Gamecore::Sections::ExploreObject& /*object*/, const std::string& from, const std::string& to) override
    {
        calls.push_back("start " + from + ">" + to);
        updates_ = 0;
    }
    void doInterrupt() override { calls.emplace_back("interrupt"); }

    std::vector<std::string> calls;

protected:
    void doUpdate(float /*dt*/) override
    {
        if (++updates_ == updatesToFinish_)
            onFinish();
    }

private:
    int updatesToFinish_;
    int updates_ = 0;
};

// The object "door" of the section "hall" of the location "/test/manor.loc",
// with its states (empty views) added by the test; its script goes to
// "/scratch/door.lua".
class ExploreObjectFixture : public ::testing::Test
{
protected:
    ExploreObjectFixture()
        : world("/test/manor.loc"), section(std::make_unique<Gamecore::Sections::Explore>(
                                        sectionElement("hall"), *world.location, false, "hall", "/test/manor.loc"))
    {
        LogCapture::instance().clear();
        object = std::make_unique<Gamecore::Sections::ExploreObject>(*section, "door");
    }

    Gamecore::Sections::ExploreObjectState* addState(const std::string& name)
    {
        return object->addState(std::make_unique<Gamecore::Sections::ExploreObjectState>(
            name, *object, std::make_unique<Gamecore::Sections::ExploreObjectStateEmptyIniter>(), true,
            Gamecore::Sections::ExploreObjectState::IM_Texture));
    }

    // Writes the script, scans it as the section's builder does and compiles it.
    void compileScript(const std::string& text)
    {
        scratch.write("door.lua", text);
        object->setScript("/scratch/door.lua");
        object->loadScript(false);
    }

    std::vector<std::string> printed() { return world.context.printedHere(); }

    MountedScratch scratch;
    TestModel world;
    std::unique_ptr<Gamecore::Sections::Explore> section;
    std::unique_ptr<Gamecore::Sections::ExploreObject> object;
};
}
