#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace Gui
{
class GuiManager;
class Widget;

// Maps layout element names to widget creators. The table is process-wide,
// built on first use with "include"; widget libraries add their classes
// through static Registration objects, and code may replace entries.
class WidgetFactory
{
public:
    using Creator = std::function<Widget*(GuiManager&, const TiXmlElement&, const std::string&)>;
    using Table = std::map<std::string, Creator>;

    static Table& table();
    static const Creator* find(const std::string& elementName);
    static void set(const std::string& elementName, Creator creator);

    struct Registration
    {
        Registration(const std::string& elementName, Creator creator) { set(elementName, std::move(creator)); }
    };

    // The widget the element describes, or null for an unknown name. Errors
    // of the XML readers come out as the matching layout exceptions.
    static Widget* createWidget(const TiXmlElement& element, const Table& table, GuiManager& manager,
                                const std::string& layoutPath);
    static Widget* createWidget(const TiXmlElement& element, GuiManager& manager, const std::string& layoutPath)
    {
        return createWidget(element, table(), manager, layoutPath);
    }

    // The creator of "include": a container of the included file's widgets.
    static Widget* includeFactory(GuiManager& manager, const TiXmlElement& element, const std::string& layoutPath);

    // The creator of W: made with the manager and no id, then loaded.
    template <class W>
    static Widget* create(GuiManager& manager, const TiXmlElement& element, const std::string& layoutPath)
    {
        std::unique_ptr<W> widget(new W(manager, std::nullopt));
        widget->load(element, layoutPath);
        return widget.release();
    }
};

// The "template" step every widget load runs first: the named element of the
// template file is loaded completely into the widget, with that file as the
// layout path, so the widget's own element then overrides it.
void loadTemplate(Widget& widget, const TiXmlElement& element, const std::string& layoutPath);

// Reads and parses a layout, included or template file. A missing or
// unreadable file, bad XML, no root element or (when rootName is given)
// another root name throw the matching layout exception naming path.
std::unique_ptr<TiXmlDocument> readLayoutDocument(const std::string& path, const char* rootName);
}
