// Loads the bytes as the layout "/input.gui" beside a fixed included layout
// and a fixed template file, then updates the manager and moves the mouse.
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/gui/widget_factory.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <physfs.h>
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The name is resolved against the PhysFS write directory, so setUp must set that first. An
// existing file is truncated, which lets each run replace input.gui.
void writeFile(const char* name, const std::string& bytes)
{
    PHYSFS_File* file = PHYSFS_openWrite(name);
    if (!file)
        std::abort();
    PHYSFS_writeBytes(file, bytes.data(), bytes.size());
    PHYSFS_close(file);
}

// Materials, masks and pictures are loaded through managers that need a
// device; the layout is fuzzed without them.
void dropDeviceResources(TiXmlNode* node)
{
    for (TiXmlNode* child = node->FirstChild(); child;)
    {
        // Fetched before the child can go: RemoveChild deletes it, and its sibling link with it.
        TiXmlNode* next = child->NextSibling();
        TiXmlElement* element = child->ToElement();
        if (element && element->ValueStr() == "view")
            element->RemoveAttribute("src");
        // A file element is dropped only when it has a src attribute. Removal takes the whole
        // subtree, so only kept nodes are descended into.
        if (element && (element->ValueStr() == "material" || element->ValueStr() == "mask" ||
                        (element->ValueStr() == "file" && element->Attribute("src"))))
            node->RemoveChild(child);
        else
            dropDeviceResources(child);
        child = next;
    }
}

// Returns a value only so that a static initializer can run it once per process.
bool setUp()
{
    GlobalConfig::initialize(false, false);
    PHYSFS_init(nullptr);
    // Labels make text nodes, whose meshes and material need a device: an
    // offscreen one, made once. Fonts named by layouts are missing here.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Rs::ResourceSystem::initialize(1);
    RenderSystemDX::initialize(L"fuzz");
    MaterialMan::instance()->setAsyncLoading(false);
    FontMan::initialize();
    // mkdtemp rewrites the X characters in place, so this must be a writable array; being static,
    // it is still there for the exit handler.
    static char folder[] = "/tmp/fuzz_gui_layout_XXXXXX";
    // The same folder is written to and mounted at the root, so a file written as "input.gui" is
    // read back as "/input.gui".
    if (!mkdtemp(folder) || !PHYSFS_setWriteDir(folder) || !PHYSFS_mount(folder, "/", 0))
        std::abort();
    std::atexit([] { std::filesystem::remove_all(folder); });
    writeFile("part.gui", R"(<gui><box id="part"><position x="5" y="5"/></box><include src="deep/last.gui"/></gui>)");
    // PHYSFS_openWrite does not create missing directories, so this comes before the write below.
    PHYSFS_mkdir("deep");
    writeFile("deep/last.gui", R"(<gui><pic id="last"><size width="10" height="10"/></pic></gui>)");
    // The "looping" template names itself, so a layout that uses it leads back to an element still
    // being loaded.
    writeFile("style.tgui", R"(<templates>
        <box id="styled"><position x="1" y="2" z="3"/><size width="20"/><box id="inner"/></box>
        <pic id="faded"><alpha value="0.5"/><pivot x="1"/></pic>
        <box id="looping" template="style.tgui#looping"/>
    </templates>)");
    Gui::WidgetFactory::set("box", &Gui::WidgetFactory::create<Gui::Widget>);
    Gui::WidgetFactory::set("pic", &Gui::WidgetFactory::create<Gui::RenderableWidget>);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    std::string layout(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    // Bytes that do not parse are written unchanged, so the loader's own handling of malformed XML
    // is exercised too.
    if (TiXmlExt::parseDocument(document, layout))
    {
        dropDeviceResources(&document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        layout = printer.Str();
    }
    writeFile("input.gui", layout);

    // loadLayout reports no failure by exception, so the calls below also run on a partly built
    // tree. The manager dies on return, leaving no widgets for the next input.
    const std::unique_ptr<Gui::GuiManager> manager = Gui::GuiManager::loadLayout("fuzz", "/input.gui");
    manager->update(0.016f);
    manager->onMouseEvent(Gui::MET_MouseMove, 10, 10, 0);
    manager->onMouseEvent(Gui::MET_LeftButtonDown, 10, 10, 0);
    manager->onMouseEvent(Gui::MET_LeftButtonUp, 10, 10, 0);
    manager->onKeyEvent(Gui::KET_Char, 'a');
    return 0;
}
