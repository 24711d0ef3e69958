/*
 * Turns layout XML into widgets through a table that maps element names to creator functions.
 * createWidget() looks the name up, runs the creator and translates parsing errors into GUI
 * exceptions. Includes and templates both resolve a path against the current layout, read the
 * document, record it as a dependency of the manager and continue with that file as the new base
 * path. Reading is shared by readLayoutDocument(), which throws instead of returning an unusable
 * document.
 */
#include "engine/internals/engine/gui/widget_factory.h"

#include "engine/internals/engine/gui/gui_exceptions.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/lexical_cast.hpp>
#include <physfs.h>
#include <tinyxml.h>

#include <cctype>
#include <cstring>

namespace Gui
{
namespace
{
// The virtual file system is read by lower-cased paths.
std::string lowerCased(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Throws ExceptionXml_RequiredElementMissing when the root has no such child.
const TiXmlElement& templateElement(const TiXmlElement& root, const std::string& name)
{
    return *TiXmlExt::getFirstChildChecked(&root, name.c_str());
}
} // namespace

// A static inside the function is built on first use, so creators can be registered during static
// initialisation whatever the order of the source files.
WidgetFactory::Table& WidgetFactory::table()
{
    static Table table{{"include", &WidgetFactory::includeFactory}};
    return table;
}

const WidgetFactory::Creator* WidgetFactory::find(const std::string& elementName)
{
    const Table& entries = table();
    const auto it = entries.find(elementName);
    return it == entries.end() ? nullptr : &it->second;
}

// A second creator for the same name replaces the first.
void WidgetFactory::set(const std::string& elementName, Creator creator)
{
    table()[elementName] = std::move(creator);
}

// Returns null for a name without a creator and leaves it to the caller whether that is an error.
// The new widget belongs to the caller.
Widget* WidgetFactory::createWidget(const TiXmlElement& element, const Table& table, GuiManager& manager,
                                    const std::string& layoutPath)
{
    const auto it = table.find(element.ValueStr());
    if (it == table.end())
        return nullptr;
    try
    {
        return it->second(manager, element, layoutPath);
    }
    catch (const TiXmlExt::ElementException& e)
    {
        throw ExceptionXml_RequiredElementMissing(e.childName, e.elementName);
    }
    catch (const TiXmlExt::AttributeException& e)
    {
        throw ExceptionXml_RequiredAttributeMissing(e.attrName, e.elementName);
    }
    catch (const boost::bad_lexical_cast&)
    {
        throw ExceptionXml_BadValueFormat();
    }
}

// Returns the included widgets in one container, which Widget::addChild() unpacks, so they end up
// as direct children of the including widget.
Widget* WidgetFactory::includeFactory(GuiManager& manager, const TiXmlElement& element, const std::string& layoutPath)
{
    const std::string includedPath =
        makeAbsoluteResourcePath(TiXmlExt::readAttrChecked<std::string>(&element, "src").c_str(), layoutPath);
    // Lives until the function returns, so it also covers includes nested in this file.
    const GuiManager::LoadChainEntry entry(manager, includedPath);
    std::unique_ptr<TiXmlDocument> document = readLayoutDocument(includedPath, nullptr);
    // Reached after a successful read; a file that cannot be read or parsed throws before it is
    // recorded.
    manager.addDependency(includedPath);
    const TiXmlElement* root = document->RootElement();
    if (root->ValueStr() != "gui")
        throw ExceptionXml_InvalidRootElement(includedPath);

    // Held by a unique_ptr because a child's creator may throw; the container then deletes the
    // children made so far.
    std::unique_ptr<Widget> container(new Widget(manager));
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        // Children get the included file's path, so their relative paths start from that file and
        // not from the including one.
        if (Widget* widget = createWidget(*child, manager, includedPath))
            container->addChild(widget);
        else if (child->ValueStr() != "inset_stencil")
            ORB_LOG_ERROR("WidgetFactory::includeFactory(): unknown or invalid widget <%s>", child->Value());
    }
    return container.release();
}

// The attribute has the form file#element, split at the first hash: "common.gui#button" loads the
// button element under the root of common.gui. An empty or absent attribute means no template, and
// a text without a hash throws.
void loadTemplate(Widget& widget, const TiXmlElement& element, const std::string& layoutPath)
{
    const std::string text = TiXmlExt::readAttr<std::string>(&element, "template", "");
    if (text.empty())
        return;
    const size_t hash = text.find('#');
    if (hash == std::string::npos)
        throw ExceptionXml_InvalidTemplatePath(text);
    const std::string file = makeAbsoluteResourcePath(text.substr(0, hash).c_str(), layoutPath);
    const std::string elementName = text.substr(hash + 1);

    // The destructor lowers the flag even when loading throws.
    struct TemplateFlag
    {
        Widget& widget;
        explicit TemplateFlag(Widget& w) : widget(w) { widget.setLoadingTemplate(true); }
        ~TemplateFlag() { widget.setLoadingTemplate(false); }
    } flag(widget);

    GuiManager& manager = widget.getGuiManager();
    // The key includes the element name, so two templates from one file count as different
    // entries.
    const GuiManager::LoadChainEntry entry(manager, file + "#" + elementName);
    std::unique_ptr<TiXmlDocument> document = readLayoutDocument(file, nullptr);
    manager.addDependency(file);
    // Goes through load() again, so a template may name a template of its own, which is applied
    // before it.
    widget.load(templateElement(*document->RootElement(), elementName), file);
}

// A null rootName accepts any root element. A returned document is sure to have a root, and
// callers dereference it without a test.
std::unique_ptr<TiXmlDocument> readLayoutDocument(const std::string& path, const char* rootName)
{
    // Checked first so a missing file gives only the caller's line.
    if (path.empty() || !PHYSFS_isInit() || !PHYSFS_exists(lowerCased(path).c_str()))
        throw ExceptionFileReadError(path);
    std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path.c_str());
    if (!text)
        throw ExceptionFileReadError(path);
    auto document = std::make_unique<TiXmlDocument>(path);
    // The length comes from strlen(), so the text must end in a zero byte and parsing stops at the
    // first one.
    if (!TiXmlExt::parseDocument(*document, {text.get(), std::strlen(text.get())}))
        throw ExceptionXml_InvalidXml(path);
    const TiXmlElement* root = document->RootElement();
    if (!root || (rootName && root->ValueStr() != rootName))
        throw ExceptionXml_InvalidRootElement(path);
    return document;
}
}
