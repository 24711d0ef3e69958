#pragma once

#include "engine/externals/rs/resource.h"

#include <memory>
#include <mutex>

namespace Gamecore
{
class Model;
class Section;

// The resource that stands for one section, named by the location file's
// path, a colon and the section's name. Loading builds the section's view on
// the loader thread, unloading tears it down. A section dropped by its
// location is handed to its resource, which destroys it once the resource
// system lets the resource go, after any view work has ended.
class SectionResource : public Rs::Resource
{
public:
    // Finds the section by the name and links it to this resource; without
    // one the resource does nothing.
    SectionResource(Model& model, const CrcString& name);
    ~SectionResource() override;

    Section* getSection() const { return section_; }
    // The section's location no longer keeps it: it is never given a view
    // again and goes with this resource.
    void dropSection(std::unique_ptr<Section> section);

protected:
    Rs::LoadIterationType getLoadingIterationTypeImpl(Rs::LoadingTask task) override;
    Rs::IterationResult doLoadingIterationImpl(Rs::LoadingTask task) override;

private:
    Section* section_ = nullptr;
    std::unique_ptr<Section> droppedSection_;
    bool viewBuilt_ = false;
    mutable std::mutex mutex_;
};
}
