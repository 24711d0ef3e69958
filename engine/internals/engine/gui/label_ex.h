#pragma once

#include "engine/internals/engine/gui/label.h"

class SceneTextEx;

namespace Gui
{
// A label whose characters can fade in or out one after another. Layout
// element "label_ex"; its template is read as a plain label's.
class LabelEx : public Label
{
public:
    LabelEx(GuiManager& manager, const std::optional<CrcString>& id);

    void load(const TiXmlElement& element, const std::string& layoutPath) override;

    SceneTextEx& getTextExNode() const;
};
}
