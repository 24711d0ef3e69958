#include "game/src/gamecore/section_resource.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

namespace Gamecore
{
SectionResource::SectionResource(Model& model, const CrcString& name) : Rs::Resource(model, name)
{
    const std::size_t colon = name.text.find(':');
    if (colon == std::string::npos)
        return;
    LocationBase* location = model.findLocation(name.text.substr(0, colon));
    if (!location)
        return;
    section_ = location->getSection(name.text.substr(colon + 1));
    if (section_)
        section_->setResource(this);
}

// A dropped section goes with droppedSection_. One its location still keeps
// is left alone: the last reference may go on a loader thread after the
// section is gone, so the model unlinks its sections before it lets its
// resources go.
SectionResource::~SectionResource() = default;

void SectionResource::dropSection(std::unique_ptr<Section> section)
{
    ORB_CHECK(section && section.get() == section_);
    std::lock_guard lock(mutex_);
    droppedSection_ = std::move(section);
}

Rs::LoadIterationType SectionResource::getLoadingIterationTypeImpl(Rs::LoadingTask /*task*/)
{
    return Rs::LIT_BackThread;
}

Rs::IterationResult SectionResource::doLoadingIterationImpl(Rs::LoadingTask currentTask)
{
    if (!section_)
        return Rs::IR_Done;
    // Held across the view work, so a section dropped meanwhile waits for
    // it and is never given a view afterwards.
    std::lock_guard lock(mutex_);
    if (currentTask == Rs::LT_Loading)
    {
        if (!viewBuilt_ && !droppedSection_)
        {
            section_->initView();
            viewBuilt_ = true;
        }
        return Rs::IR_Done;
    }
    ORB_CHECK(currentTask == Rs::LT_Unloading);
    if (viewBuilt_)
    {
        section_->deinitView();
        viewBuilt_ = false;
    }
    return Rs::IR_Done;
}
}
