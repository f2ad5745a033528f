/*
 * Small placement helpers: centring one widget on another, putting a widget's right edge at x, and
 * moving a widget behind its siblings.
 */
#include "game/widgets/WidgetGeometry.h"

#include "ui/FContainer.h"

void centerWidgetOnWidget(FWidget& widget, const FWidget& other)
{
    widget.centerWidgetOnPoint(other.getWidgetCenter());
}

void setWidgetRight(FWidget& widget, int32_t x)
{
    widget.setWidgetLeft(x - widget.width());
}

void sendToBack(FWidget& widget)
{
    // A widget without a parent has no siblings, so nothing happens.
    if (FContainer* parent = widget.parent()) parent->sendChildToBack(&widget);
}
