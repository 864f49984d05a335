/*
 * Copies a widget subtree from the top down. AddSameKind creates the copy under its parent with
 * the settings of its kind, CopyBase adds the settings common to all widgets, and CopyWidget then
 * repeats this for the children. The new widgets get their own ids.
 */
#include "platform/ui/widget_copy.h"

#include "platform/log/log.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace platform {
namespace {

void CopyBase(const Widget& from, Widget& to) {
    to.anchorMin = from.anchorMin;
    to.anchorMax = from.anchorMax;
    to.pivot = from.pivot;
    to.anchoredPosition = from.anchoredPosition;
    to.sizeDelta = from.sizeDelta;
    to.localScale = from.localScale;
    to.color = from.color;
    to.alpha = from.alpha;
    to.raycastTarget = from.raycastTarget;
    // Copies the widget's own flag, not Shown(), so an original hidden just by its parent gives an
    // active copy.
    to.SetActive(from.ActiveSelf());
}

void CopyLabel(const Label& from, Label& to) {
    to.text = from.text;
    to.fontSize = from.fontSize;
    to.align = from.align;
    to.face = from.face;
    to.bold = from.bold;
    to.font = from.font;
    to.localizationKey = from.localizationKey;
    to.outlineColor = from.outlineColor;
    to.wrap = from.wrap;
    to.richText = from.richText;
}

// The widget of the original's kind, with that kind's own settings.
Widget& AddSameKind(const Widget& original, Widget& parent, const std::string& name) {
    // Held as a string so that the comparisons below look at the text, not at pointers. The casts
    // rely on Kind() naming the real class.
    const std::string kind = original.Kind();
    if (kind == "Label") {
        Label& copy = parent.AddChild<Label>(name);
        CopyLabel(static_cast<const Label&>(original), copy);
        return copy;
    }
    if (kind == "Image") {
        const auto& from = static_cast<const Image&>(original);
        Image& copy = parent.AddChild<Image>(name);
        copy.sprite = from.sprite;
        copy.fillMethod = from.fillMethod;
        copy.fillAmount = from.fillAmount;
        return copy;
    }
    if (kind == "Panel") {
        const auto& from = static_cast<const Panel&>(original);
        Panel& copy = parent.AddChild<Panel>(name);
        copy.cornerRadius = from.cornerRadius;
        copy.sprite = from.sprite;
        return copy;
    }
    if (kind != "Widget")
        Log::Warning("CopyWidget: " + original.name + " is a " + kind +
                     ", copied as a plain widget");
    // The children are still copied by the caller, so an unsupported kind keeps its subtree.
    return parent.AddChild<Widget>(name);
}

}  // namespace

Widget& CopyWidget(const Widget& original, Widget& parent, const std::string& name) {
    Widget& copy = AddSameKind(original, parent, name);
    CopyBase(original, copy);
    // The parent must lie outside the original: adding a copy to the list being walked here would
    // disturb the loop.
    for (const auto& child : original.Children()) CopyWidget(*child, copy, child->name);
    return copy;
}

}  // namespace platform
