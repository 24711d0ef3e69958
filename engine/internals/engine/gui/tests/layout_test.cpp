/*
 * Writes small layout and template files, loads them through a GuiManager and checks the resulting
 * widget tree, the logged errors or the exception. Two routes lead into the loader: load() hands
 * back a manager even when loading failed and leaves the failure in the log, while failureOf()
 * calls privateLoadFromXml directly to see the exception itself. Two extra widget classes,
 * registered by the fixture under the element names "strict" and "aware", make bad values and
 * template passes observable. The later tests cover includes, templates, cycles and reloading
 * through the manager's update listener, whose file list also shows which files a load read.
 */
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/gui_update_listener.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"

#include <boost/core/demangle.hpp>
#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <typeinfo>

using namespace GuiTest;
using Gui::GuiManager;
using Gui::Widget;

namespace
{
// Throws what the text conversion of a widget class throws on a bad value.
class StrictWidget : public BoxWidget
{
public:
    using BoxWidget::BoxWidget;
    // Takes the template first and the element's own XML second, so that the element's values win.
    void load(const TiXmlElement& element, const std::string& layoutPath) override
    {
        Gui::loadTemplate(*this, element, layoutPath);
        loadCommonXml(element, layoutPath);
        // The converted number is discarded; only the throw matters. The default "0" lets an
        // element without the attribute pass, while "twelve" makes lexical_cast throw, which must
        // surface as ExceptionXml_BadValueFormat.
        boost::lexical_cast<int>(TiXmlExt::readAttr<std::string>(&element, "number", "0"));
    }
};

// Records whether its load ran as part of a template.
class TemplateAwareWidget : public BoxWidget
{
public:
    using BoxWidget::BoxWidget;
    // Runs twice for an element with a template: loadTemplate calls it again on the same widget
    // with the template's element and file path. The entry is added after that nested call, so the
    // template's entry comes first.
    void load(const TiXmlElement& element, const std::string& layoutPath) override
    {
        Gui::loadTemplate(*this, element, layoutPath);
        loadCommonXml(element, layoutPath);
        loads.push_back(std::string(isLoadingTemplate() ? "template " : "own ") + layoutPath);
    }
    // One entry per finished load call, made of "template " or "own " and the path of the file the
    // element came from.
    std::vector<std::string> loads;
};

class LayoutFileTest : public LayoutTest
{
protected:
    // GoogleTest builds a fixture object for each test, so both names are set before any layout of
    // that test is loaded.
    LayoutFileTest()
    {
        Gui::WidgetFactory::set("strict", &Gui::WidgetFactory::create<StrictWidget>);
        Gui::WidgetFactory::set("aware", &Gui::WidgetFactory::create<TemplateAwareWidget>);
    }

    // The exception privateLoadFromXml throws for the layout, as class name and code.
    std::string failureOf(const std::string& path, int& code, std::string& data)
    {
        // A new manager for each call keeps one failing layout from influencing the next.
        GuiManager manager("failing");
        // Failures that are no ExceptionXml, such as an unreadable file, carry no code and report
        // this 0. The data argument is not reset, so callers pass in an empty string.
        code = 0;
        try
        {
            manager.privateLoadFromXml(path);
        }
        catch (const Gui::ExceptionXml& e)
        {
            code = e.code;
            // Each exception class keeps its details in different members, so the cast that
            // succeeds decides what is reported. A class without a branch, like
            // ExceptionXml_BadValueFormat, leaves data as the caller set it.
            if (const auto* p = dynamic_cast<const Gui::ExceptionXml_InvalidXml*>(&e))
                data = p->path;
            else if (const auto* r = dynamic_cast<const Gui::ExceptionXml_InvalidRootElement*>(&e))
                data = r->path;
            else if (const auto* a = dynamic_cast<const Gui::ExceptionXml_RequiredAttributeMissing*>(&e))
                data = a->name + " in " + a->context;
            else if (const auto* m = dynamic_cast<const Gui::ExceptionXml_RequiredElementMissing*>(&e))
                data = m->name + " in " + m->context;
            else if (const auto* t = dynamic_cast<const Gui::ExceptionXml_InvalidTemplatePath*>(&e))
                data = t->text;
            else if (const auto* c = dynamic_cast<const Gui::ExceptionXml_RecursiveReference*>(&e))
                data = c->path;
            // typeid on a reference to a polymorphic object gives the class that was really
            // thrown, not ExceptionXml; this is why the handlers catch by reference.
            return boost::core::demangle(typeid(e).name());
        }
        catch (const Gui::ExceptionFileReadError& e)
        {
            data = e.path;
            return boost::core::demangle(typeid(e).name());
        }
        catch (const Gui::Exception& e)
        {
            // Handlers are tried in order, so the general one has to stay behind the two that also
            // fill in data.
            return boost::core::demangle(typeid(e).name());
        }
        // Matches no class name, so a layout that loads without an exception fails the caller's
        // comparison.
        return "nothing";
    }
};

// Runs each case twice: through failureOf() for class, code and data, then through load() for what
// ends up in the log.
TEST_F(LayoutFileTest, BadLayoutsThrowTheirExceptionAndLoadLayoutLogsOneLine)
{
    write("not_xml.gui", "<gui><box></gui>");
    write("menu.gui", "<menu/>");
    // Parses without a syntax error but holds no element, so the expected failure is the root
    // element check and not InvalidXml.
    write("comment_only.gui", "<!-- nothing -->");
    // The error must name the included file, /menu.gui, and not the layout that includes it.
    write("bad_include.gui", R"(<gui><include src="menu.gui"/></gui>)");
    write("missing_include.gui", R"(<gui><include src="parts/none.gui"/></gui>)");
    write("no_src.gui", R"(<gui><include/></gui>)");
    write("no_scale.gui", R"(<gui><box id="first"/><box id="second"><scale/></box></gui>)");
    // A template reference needs both a file and an element, joined by "#". The exception reports
    // the text as written, without resolving it to a path.
    write("no_hash.gui", R"(<gui><box template="style.tgui"/></gui>)");
    write("style.tgui", R"(<templates><box id="exists"/></templates>)");
    write("no_element.gui", R"(<gui><box template="style.tgui#missing"/></gui>)");
    write("bad_number.gui", R"(<gui><strict number="twelve"/></gui>)");
    const struct
    {
        const char* path;
        const char* exception;
        int code;
        const char* data;
    } cases[] = {
        {"/missing.gui", "Gui::ExceptionFileReadError", 0, "/missing.gui"},
        {"/not_xml.gui", "Gui::ExceptionXml_InvalidXml", 1, "/not_xml.gui"},
        {"/menu.gui", "Gui::ExceptionXml_InvalidRootElement", 2, "/menu.gui"},
        {"/comment_only.gui", "Gui::ExceptionXml_InvalidRootElement", 2, "/comment_only.gui"},
        {"/bad_include.gui", "Gui::ExceptionXml_InvalidRootElement", 2, "/menu.gui"},
        {"/missing_include.gui", "Gui::ExceptionFileReadError", 0, "/parts/none.gui"},
        {"/no_src.gui", "Gui::ExceptionXml_RequiredAttributeMissing", 4, "src in include"},
        {"/no_scale.gui", "Gui::ExceptionXml_RequiredAttributeMissing", 4, "value in scale"},
        {"/no_hash.gui", "Gui::ExceptionXml_InvalidTemplatePath", 6, "style.tgui"},
        {"/no_element.gui", "Gui::ExceptionXml_RequiredElementMissing", 3, "missing in templates"},
        {"/bad_number.gui", "Gui::ExceptionXml_BadValueFormat", 5, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Starts at a value no case expects, so a code that failureOf() did not set would show up.
        int code = -1;
        std::string data;
        EXPECT_EQ(failureOf(c.path, code, data), c.exception);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(data, c.data);

        // Drops what failureOf() logged for the same layout; the counts below must belong to
        // load() alone.
        LogCapture::instance().clear();
        const std::unique_ptr<GuiManager> manager = load(c.path);
        const std::vector<std::string> loadErrors = errors();
        // Has to be an ASSERT, which leaves the test: back() on an empty vector is undefined.
        ASSERT_FALSE(loadErrors.empty());
        EXPECT_EQ(loadErrors.back(), std::string("GuiManager::loadLayout(): load failed (") + c.exception + " caught)");
        EXPECT_EQ(LogCapture::instance().count("load failed"), 1u);
        // Holds for the missing files too: they are reported by the one "load failed" line and not
        // by a second message about the file.
        EXPECT_EQ(LogCapture::instance().count("doesn't exist"), 0u);
    }
}

// A top-level widget stays only if it was complete before the failure. "parent" is lost along with
// its finished child "inner", because the bad <scale/> is met while "parent" is still loading, and
// "never" is not reached.
TEST_F(LayoutFileTest, AFailedLoadKeepsTheWidgetsBuiltBeforeIt)
{
    write("broken.gui", R"(<gui>
        <box id="kept"/>
        <box id="parent"><box id="inner"/><box id="dropped"><scale/></box></box>
        <box id="never"/>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/broken.gui");
    EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"kept"}));
    // Checks the scene as well as the widget list: nodes left over from "parent", "inner" or
    // "dropped" would raise the count above 2.
    EXPECT_EQ(manager->getRootWidget().getSceneNode().countSubtreeNotMarked(), 2u); // root and "kept"
}

// Unknown elements do not stop a load. <gadget> is logged once at the top level and once in the
// included file, with a different message for each place, whereas <inset_stencil> and the nested
// <gizmo> add no error.
TEST_F(LayoutFileTest, UnknownElementsAreSkipped)
{
    write("parts/extra.gui", R"(<gui><inset_stencil src="x"/><gadget/><box id="included"/></gui>)");
    write("mixed.gui", R"(<gui>
        <inset_stencil src="stencil.tga" width="10" height="10"/>
        <gadget/>
        <box id="known"><gizmo/><box id="child"/></box>
        <include src="parts/extra.gui"/>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/mixed.gui");
    EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"known", "included"}));
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "GuiManager::privateLoadFromXml(): unknown or invalid widget <gadget>",
                            "WidgetFactory::includeFactory(): unknown or invalid widget <gadget>",
                        }));

    write("stencil_only.gui", R"(<gui><inset_stencil src="a"/></gui>)");
    LogCapture::instance().clear();
    EXPECT_EQ(load("/stencil_only.gui")->getNumTopmostWidgets(), 0u);
    // Stricter than checking errors(): a skipped <inset_stencil> may not write a log line of any
    // kind.
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

// A relative src starts at the folder of the including file, so "deeper/last.gui" in
// /parts/middle.gui means /parts/deeper/last.gui. A leading slash starts at the root. An include
// inside a box adds its widgets to that box.
TEST_F(LayoutFileTest, IncludesStandWhereTheirElementStood)
{
    write("parts/middle.gui", R"(<gui><box id="two"/><include src="deeper/last.gui"/></gui>)");
    write("parts/deeper/last.gui", R"(<gui><box id="three"/><box id="four"/></gui>)");
    write("main.gui", R"(<gui>
        <box id="one"/>
        <include src="parts/middle.gui"/>
        <box id="outer"><include src="/parts/deeper/last.gui"/></box>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/main.gui");
    EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"one", "two", "three", "four", "outer"}));
    EXPECT_EQ(childIds(find(*manager, "outer")), (std::vector<std::string>{"three", "four"}));
    // last.gui is read twice, once through middle.gui and once inside "outer", but is listed once,
    // at its first position.
    EXPECT_EQ(manager->getUpdateListener()->getFiles(),
              (std::vector<std::string>{"/main.gui", "/parts/middle.gui", "/parts/deeper/last.gui"}));
    EXPECT_TRUE(errors().empty());
}

// Values merge attribute by attribute, not element by element. The own position gives only x, so x
// is 5 while y 20 and z 3 stay from the template; the own size gives only the height, so 40 by 60
// results.
TEST_F(LayoutFileTest, TemplatesLoadFirstAndTheElementOverrides)
{
    write("styles/common.tgui", R"(<templates>
        <aware id="from_template" visible="false">
            <position x="10" y="20" z="3"/>
            <size width="40" height="50"/>
            <rotationZ degrees="90"/>
            <common_events click="false" mouse_enter="false"/>
            <box id="template_child"/>
        </aware>
    </templates>)");
    write("screen.gui", R"(<gui>
        <aware template="styles/common.tgui#aware" id="own" visible="true">
            <position x="5"/>
            <size height="60"/>
            <common_events click="true"/>
            <box id="own_child"/>
        </aware>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/screen.gui");
    auto& widget = find<TemplateAwareWidget>(*manager, "own");
    EXPECT_EQ(widget.loads, (std::vector<std::string>{"template /styles/common.tgui", "own /screen.gui"}));
    // The flag must be cleared again once the template pass is over, or later loads would look
    // like template loads.
    EXPECT_FALSE(widget.isLoadingTemplate());
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(widget.getX(), 5);
    EXPECT_EQ(widget.getY(), 20);
    EXPECT_EQ(widget.getZ(), 3.0f);
    EXPECT_EQ(widget.getWidthField(), 40);
    EXPECT_EQ(widget.getHeightField(), 60);
    // The layout gives degrees and the widget reports radians: 90 becomes pi/2.
    EXPECT_NEAR(widget.getRotation(), float(M_PI / 2), 1e-5);
    // A "common_events" element sets all four: the element's own switches the template's back on.
    EXPECT_TRUE(widget.isCommonEventEnabled(Gui::CE_Click));
    EXPECT_TRUE(widget.isCommonEventEnabled(Gui::CE_MouseEnter));
    // Children are added up rather than overridden, with the template's in front.
    EXPECT_EQ(childIds(widget), (std::vector<std::string>{"template_child", "own_child"}));
    // The element's id replaces the template's, after the failed check of a second id.
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("!id_"));
    EXPECT_EQ(widget.getSceneNode().getName(), CrcString("own"));
    EXPECT_EQ(manager->getUpdateListener()->getFiles(),
              (std::vector<std::string>{"/screen.gui", "/styles/common.tgui"}));
}

// A file that is reached again while it is still being loaded must end in
// ExceptionXml_RecursiveReference, which names that file, instead of endless recursion.
TEST_F(LayoutFileTest, FilesReachedAgainWhileLoadingFailTheLoad)
{
    write("self.gui", R"(<gui><box id="before"/><include src="self.gui"/></gui>)");
    write("ping.gui", R"(<gui><include src="sub/pong.gui"/></gui>)");
    // Returns to ping.gui through ".." and in other letter case, so the check has to compare
    // resolved paths without regard to case.
    write("sub/pong.gui", R"(<gui><include src="../PING.gui"/></gui>)");
    // The part after "#" selects by element name, not by id: "#box" finds the box called
    // "looping", whose own template attribute leads back to this file.
    write("loop.tgui", R"(<t><box id="looping" template="loop.tgui#box"/></t>)");
    write("template_loop.gui", R"(<gui><box template="loop.tgui#box"/></gui>)");
    write("back.tgui", R"(<t><box><include src="template_back.gui"/></box></t>)");
    // A cycle across both kinds of reference: this layout uses a template, and the template's box
    // includes this layout.
    write("template_back.gui", R"(<gui><box template="back.tgui#box"/></gui>)");
    write("chain.tgui", R"(<t><box id="base"/><box id="derived" template="chain.tgui#box"/></t>)");
    write("fine.gui", R"(<gui><box template="chain.tgui#box"/><include src="parts/twice.gui"/>
        <include src="parts/twice.gui"/></gui>)");
    write("parts/twice.gui", R"(<gui><box id="again"/></gui>)");
    const struct
    {
        const char* path;
        const char* reentered;
    } cases[] = {
        {"/self.gui", "/self.gui"},
        {"/ping.gui", "/ping.gui"},
        {"/template_loop.gui", "/loop.tgui"},
        {"/template_back.gui", "/template_back.gui"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        int code = 0;
        std::string data;
        EXPECT_EQ(failureOf(c.path, code, data), "Gui::ExceptionXml_RecursiveReference");
        EXPECT_EQ(code, 7);
        EXPECT_EQ(data, c.reentered);
    }
    // The same file twice side by side, or another element of the same template file, is no cycle.
    const std::unique_ptr<GuiManager> manager = load("/fine.gui");
    // The first box in fine.gui has no id of its own and so shows "base", the id from its
    // template.
    EXPECT_EQ(childIds(manager->getRootWidget()), (std::vector<std::string>{"base", "again", "again"}));
    EXPECT_TRUE(errors().empty());
    // A failed load leaves the chain empty for the next one.
    EXPECT_EQ(load("/self.gui")->getNumTopmostWidgets(), 1u);
    // The template's box and two included ones. An entry left behind by an earlier load could make
    // this one fail as a false cycle.
    EXPECT_EQ(load("/fine.gui")->getNumTopmostWidgets(), 3u);
}

// Callbacks are registered under a widget id, so they apply to the rebuilt widget of that id.
// Focus and hover refer to widget objects of the old tree and have to be cleared.
TEST_F(LayoutFileTest, ReloadRebuildsTheTreeAndKeepsCallbacksAndSettings)
{
    write("parts/buttons.gui",
          R"(<gui><box id="ok"><position x="0" y="0"/><size width="50" height="50"/></box></gui>)");
    write("dialog.gui", R"(<gui><include src="parts/buttons.gui"/></gui>)");
    std::unique_ptr<GuiManager> manager = load("/dialog.gui");
    RecordingCallback callback(log_);
    RecordingManagerCallback managerCallback(log_);
    manager->addWidgetEventCallback(CrcString("ok"), callback, false);
    manager->addManagerCallback(managerCallback);
    // Points into the tree that the reload destroys, so it may be used only before
    // resourceChanged().
    Widget* old = &find(*manager, "ok");
    manager->setFocusedWidget(old);
    manager->setKeyboardLayout(std::string("00000407"));
    // (10,10) lies in the 50 by 50 box at the origin and makes "ok" the hover widget, which gives
    // the reload a hover state to clear.
    EXPECT_TRUE(manager->onMouseEvent(Gui::MET_MouseMove, 10, 10, 0));
    log_.clear();

    write("parts/buttons.gui",
          R"(<gui><box id="ok"><position x="100" y="0"/><size width="50" height="50"/></box></gui>)");
    // Calls the listener directly, so the test need not wait for a file change to be noticed.
    manager->getUpdateListener()->resourceChanged("/parts/buttons.gui");

    // Exactly one entry: the manager callback hears of the reload, and the hovered widget that
    // disappears sends no leave event.
    EXPECT_EQ(log_, (EventLog{"reloaded"}));
    EXPECT_EQ(manager->getFocusedWidget(), nullptr);
    EXPECT_EQ(manager->getHoverWidget(), nullptr);
    EXPECT_EQ(find(*manager, "ok").getX(), 100);
    EXPECT_TRUE(manager->getUpdateListener()->isWatching("/parts/buttons.gui"));
    EXPECT_EQ(manager->getKeyboardLayout(), std::optional<std::string>("00000407"));
    log_.clear();
    // The box now spans x 100 to 150, so 110 hits it. Hover was cleared, so an enter event comes
    // before the move, and the callback answers without having been added again.
    manager->onMouseEvent(Gui::MET_MouseMove, 110, 10, 0);
    EXPECT_EQ(log_, (EventLog{"ok:enter", "cb enter ok(110,10)", "ok:move(110,10)", "cb event ok(110,10)"}));
    EXPECT_TRUE(LogCapture::instance().contains("GuiUpdateListener: /parts/buttons.gui has changed, reloading"));

    // A reload that fails is logged; the listener of a layout that cannot be
    // read stays and tries again at the next change.
    write("dialog.gui", "<gui>");
    Gui::GuiUpdateListener* listener = manager->getUpdateListener();
    listener->resourceChanged("/dialog.gui");
    EXPECT_EQ(manager->getUpdateListener(), listener);
    EXPECT_EQ(errors().back(), "GuiUpdateListener: reload failed (Gui::ExceptionXml_InvalidXml caught)");
    // The old tree is already gone when reading fails, so a failed reload leaves an empty screen
    // and not the previous one.
    EXPECT_EQ(manager->getNumTopmostWidgets(), 0u);
    write("dialog.gui", R"(<gui><include src="parts/buttons.gui"/></gui>)");
    listener->resourceChanged("/dialog.gui");
    EXPECT_EQ(manager->getNumTopmostWidgets(), 1u);
}
} // namespace
