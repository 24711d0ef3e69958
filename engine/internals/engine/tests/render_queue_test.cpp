/*
 * Checks the order and grouping in which RenderQueue draws, using drawables with known pivots and
 * materials whose cores journal each call. A test makes its materials through the fixture,
 * registers components with the queue, renders with the fixture's view and then compares the
 * journal or counts its lines. The queue is the code under test; the classes here supply its input
 * and record what it does with it. Entries stay registered until clear(), so a test that draws a
 * second frame clears the queue in between.
 */
#include "engine/internals/engine/drawable.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_core.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/externals/rs/typed/engine_resource_loaders.h"
#include "engine/internals/engine/render_queue.h"
#include "engine/internals/engine/tests/recording_render_system.h"
#include "engine/internals/engine/view.h"

#include <gtest/gtest.h>

namespace
{
// A material core that writes its calls into a journal.
class JournalCore : public MaterialCore
{
public:
    // The base class is initialised before the members, so the name is hashed while it is still
    // intact and moved into name_ afterwards.
    JournalCore(std::vector<std::string>& journal, std::string name, int kind, uint32_t passes = 1)
        : MaterialCore(CrcString(name.c_str())), kind(kind), journal_(journal), name_(std::move(name)), passes_(passes)
    {
    }
    int getRenderQueueKind() const override { return kind; }
    uint32_t getNumPasses() const override { return passes_; }
    void preProcess(const View&) override { journal_.push_back("pre " + name_); }
    void setupObject(const RenderParams& params) override
    {
        const Vector3 pivot = params.component->getSortingWorldPivot();
        // Coordinates are cut to whole numbers to keep the text exact, so pivots should be whole
        // too: subset 0 at (0,0,5) gives "setup blend #0 (0,0,5)".
        journal_.push_back("setup " + name_ + " #" + std::to_string(params.subsetIndex) + " (" +
                           std::to_string(int(pivot.x)) + "," + std::to_string(int(pivot.y)) + "," +
                           std::to_string(int(pivot.z)) + ")");
    }
    // Leaves out the material's name, so counting "pass 0" counts the draws of all materials
    // together.
    void renderPass(uint32_t pass, const RenderParams&) override { journal_.push_back("pass " + std::to_string(pass)); }
    void postProcess(const View&) override { journal_.push_back("post " + name_); }

    // Public and not const, so that a test can change the kind between two frames.
    int kind;

private:
    std::vector<std::string>& journal_;
    std::string name_;
    uint32_t passes_;
};

// A drawable with one subset per material instance, sorted by a pivot.
class PivotComponent : public Drawable
{
public:
    PivotComponent(Vector3 pivot, std::vector<boost::intrusive_ptr<MaterialInst>> materials)
        : pivot_(pivot), materials_(std::move(materials))
    {
    }
    const Matrix44* viewSpecificUpdate(const View&) override { return &world_; }
    void renderSubset(uint32_t) override {}
    // The material list defines the subsets: three materials make subsets 0 to 2, and an index
    // passed to getSubsetMaterial() must stay below this count. The same material may appear in
    // several components.
    uint32_t getNumSubsets() const override { return static_cast<uint32_t>(materials_.size()); }
    MaterialInst* getSubsetMaterial(uint32_t i) const override { return materials_[i].get(); }
    Vector3 getSortingWorldPivot() const override { return pivot_; }
    float getFinalOpacity() const override { return 1.0f; }

private:
    Vector3 pivot_;
    std::vector<boost::intrusive_ptr<MaterialInst>> materials_;
    Matrix44 world_;
};

// A view with one fixed projection that renders nothing itself. Distances in the tests are counted
// from the origin, so (0,3,0) and (3,0,0) are both 3 away.
class CameraView : public View
{
public:
    CameraView() : View(nullptr) { setOrtho(Matrix44(), false, 1.0f, 1.0f, 0.0f, 100.0f); }
    void render() override {}
    View* clone(SceneCamera*) const override { return nullptr; }
};

// Materials read their default core from their manager's loaders.
class MaterialLoaders : public EngineResourceLoaders<Material, MaterialCore>
{
};

class RenderQueueTest : public ::testing::Test
{
protected:
    // Builds a material with a journalling core and returns a new instance of it. The core passes
    // into the material's ownership, and materials_ holds a reference to the material for the
    // whole test, whatever happens to the instance.
    boost::intrusive_ptr<MaterialInst> material(const std::string& name, int kind)
    {
        auto* core = new JournalCore(journal_, name, kind);
        boost::intrusive_ptr<Material> material = new Material(manager_, CrcString(name.c_str()));
        material->setCore(std::unique_ptr<MaterialCore>(core));
        materials_.push_back(material);
        return new MaterialInst(*material);
    }

    JournalCore& coreOf(const boost::intrusive_ptr<MaterialInst>& inst)
    {
        // The cast holds because material() gives each material a JournalCore; an instance made in
        // another way must not be passed in.
        return static_cast<JournalCore&>(*inst->getMaterial()->getCore());
    }

    // Members are destroyed in reverse order, so the journal goes last, after the cores that refer
    // to it, and the manager goes after the materials built with it.
    std::vector<std::string> journal_;
    MaterialLoaders manager_;
    std::vector<boost::intrusive_ptr<Material>> materials_;
    CameraView view_;
    RenderQueue queue_;
};

TEST_F(RenderQueueTest, BlendedSubsetsAreDrawnFarToNearWithTiesInRegistrationOrder)
{
    auto blend = material("blend", 2);
    PivotComponent near(Vector3(0, 0, 1), {blend});
    PivotComponent far(Vector3(0, 0, 5), {blend});
    // These two lie on different axes at the same distance, so their order can come only from the
    // tie rule and not from comparing coordinates.
    PivotComponent middle(Vector3(0, 3, 0), {blend});
    PivotComponent middleToo(Vector3(3, 0, 0), {blend});
    for (PivotComponent* component : {&near, &far, &middle, &middleToo})
        queue_.registerRenderTarget(*component);

    queue_.render(view_);

    // Distances 1, 5, 3, 3: drawn 5, 3 (registered first), 3, 1, under one set-up.
    const std::vector<std::string> expected = {"pre blend", "setup blend #0 (0,0,5)",
                                               "pass 0",    "setup blend #0 (0,3,0)",
                                               "pass 0",    "setup blend #0 (3,0,0)",
                                               "pass 0",    "setup blend #0 (0,0,1)",
                                               "pass 0",    "post blend"};
    EXPECT_EQ(journal_, expected);
}

TEST_F(RenderQueueTest, KindsAreDrawnZeroOneBlendedThenAfterTranslucent)
{
    auto after = material("after", 3);
    auto blended = material("blended", 2);
    auto opaque = material("opaque", 1);
    auto first = material("first", 0);
    // The subsets are listed with kinds 3, 2, 1, 0, the reverse of the expected order, so drawing
    // them as registered would fail the test.
    PivotComponent component(Vector3(0, 0, 2), {after, blended, opaque, first});
    queue_.registerRenderTarget(component);

    queue_.render(view_);

    std::vector<std::string> order;
    for (const std::string& line : journal_)
        if (line.starts_with("pre "))
            order.push_back(line.substr(4));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "opaque", "blended", "after"}));
}

TEST_F(RenderQueueTest, EachMaterialGroupIsSetUpOnce)
{
    auto a = material("a", 1);
    auto b = material("b", 1);
    auto c = material("c", 1);
    PivotComponent one(Vector3(), {a, b});
    PivotComponent two(Vector3(), {c, a, b});
    queue_.registerRenderTarget(one);
    queue_.registerRenderTarget(two);

    queue_.render(view_);

    // Materials a and b occur in both components, so a set-up per component would count 2 for
    // them. The order of the three groups is left open.
    for (const char* name : {"a", "b", "c"})
    {
        EXPECT_EQ(std::count(journal_.begin(), journal_.end(), std::string("pre ") + name), 1) << name;
        EXPECT_EQ(std::count(journal_.begin(), journal_.end(), std::string("post ") + name), 1) << name;
    }
    // Two subsets from the first component and three from the second, with one pass each: grouping
    // must not lose a draw.
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "pass 0"), 5);
}

TEST_F(RenderQueueTest, MaterialChangingKindMovesGroupNextFrame)
{
    auto changing = material("changing", 1);
    PivotComponent component(Vector3(0, 0, 1), {changing});
    queue_.registerRenderTarget(component);
    queue_.render(view_);
    queue_.clear();
    EXPECT_EQ(queue_.getEntryCount(), 0u);

    // Changed while the queue is empty, with the same instance and core used again, so anything
    // the queue remembers about the material from the first frame is put to the test.
    coreOf(changing).kind = 2;
    journal_.clear();
    queue_.registerRenderTarget(component);
    queue_.render(view_);
    // A material left in its old group as well as the new one would show up here as a second run
    // of lines.
    EXPECT_EQ(journal_,
              (std::vector<std::string>{"pre changing", "setup changing #0 (0,0,1)", "pass 0", "post changing"}));
}

TEST_F(RenderQueueTest, UnknownKindIsReportedAndDropped)
{
    auto odd = material("odd", 7);
    PivotComponent component(Vector3(), {odd});
    // Earlier messages are dropped so that the count below covers this test alone. It spans both
    // registering and rendering, which together must report the kind once.
    LogCapture::instance().clear();
    queue_.registerRenderTarget(component);
    queue_.render(view_);
    EXPECT_EQ(LogCapture::instance().count("debug check (noentry)"), 1u);
    EXPECT_TRUE(journal_.empty());
}

TEST_F(RenderQueueTest, ComponentWithoutSubsetsIsOnlyAnEntry)
{
    PivotComponent empty(Vector3(), {});
    queue_.registerRenderTarget(empty);
    // Entries count registered components, not subsets, so a component with nothing to draw still
    // adds one.
    EXPECT_EQ(queue_.getEntryCount(), 1u);
    queue_.render(view_);
    EXPECT_TRUE(journal_.empty());
}
}
