// Whether the words of the labels under a widget fit their frames: what the
// render tests and the played-through run both ask of every caption a
// player reads. A label that shows words on one line (no word wrap) has room
// for them; every line of a wrapping one is laid out whole, and none of its
// lines falls below its bottom edge, where it is not drawn at all, nor out of
// its left or right edge. A button's
// caption is a label the button draws in its own rectangle. A label of no
// width frames nothing and is left alone.
#pragma once

#include "ui/FButton.h"
#include "ui/FContainer.h"
#include "ui/FFont.h"
#include "ui/FLabel.h"
#include "ui/FWidget.h"

#include <string>
#include <vector>

namespace labelfit {

// One line per label whose words do not fit, naming the words. With
// `shownOnly`, only the labels shown now (they and all their parents
// visible) are looked at; otherwise hidden ones too, since they show later.
inline void collectFaults(FWidget& widget, bool shownOnly, std::vector<std::string>& faults)
{
    if (shownOnly && !widget.isVisible()) return;
    // A wrapping label breaks its lines to its whole width but draws them
    // from its origin: an origin inside the edge pushes a line's end out of
    // the frame (onto the panel's border, or past it). A single line is left
    // alone here: it is measured against the width above, and a screen may
    // set one beside its frame on purpose (the name entry's "Name:").
    const auto runsOut = [&faults](FLabel& label) {
        for (const FLabel::GlyphRun& run : label.runs()) {
            if (run.shadow || run.line.glyphs.empty()) continue;
            const int32_t left = FFont::horizontalOffset(run.line) + run.position.x;
            const int32_t right = left + static_cast<int32_t>(run.line.penX);
            if (left < 0 || right > label.width())
                faults.push_back("\"" + run.line.text.toUtf8() + "\" runs out of its label (" +
                                 std::to_string(left) + ".." + std::to_string(right) + " px in " +
                                 std::to_string(label.width()) + " px)");
        }
    };
    const auto look = [&faults, &runsOut](FLabel& label) {
        // A label of no width has no frame: it is a point the text hangs
        // from (the hint badge's digit), drawn whole wherever it lies.
        if (label.text().empty() || label.font().get() == nullptr || label.width() <= 0) return;
        if (!label.wordWrap()) {
            const int32_t wide = label.measureText().x;
            if (wide > label.width())
                faults.push_back("\"" + label.text().toUtf8() + "\" is cut off its label (" +
                                 std::to_string(wide) + " px of words in " + std::to_string(label.width()) +
                                 " px)");
            return;
        }
        std::size_t laidOut = 0;
        for (const FLabel::GlyphRun& run : label.runs()) {
            if (run.line.glyphs.size() != run.line.text.length())
                faults.push_back("\"" + run.line.text.toUtf8() + "\" loses letters at its label's edge");
            if (!run.shadow) ++laidOut;
        }
        runsOut(label);
        // Runs exist only while the label shows; then a line that starts
        // below the label is not laid out, and the words on it are lost.
        if (!label.runs().empty() && laidOut < label.lineCount())
            faults.push_back("\"" + label.text().toUtf8() + "\" shows " + std::to_string(laidOut) +
                             " of its " + std::to_string(label.lineCount()) + " lines in a label " +
                             std::to_string(label.height()) + " px high");
    };
    if (auto* label = dynamic_cast<FLabel*>(&widget)) look(*label);
    if (auto* button = dynamic_cast<FButton*>(&widget)) look(button->caption());
    if (auto* container = dynamic_cast<FContainer*>(&widget))
        for (FWidget* child : container->children())
            if (child != nullptr) collectFaults(*child, shownOnly, faults);
}

inline std::vector<std::string> faults(FWidget& widget, bool shownOnly)
{
    std::vector<std::string> found;
    collectFaults(widget, shownOnly, found);
    return found;
}

} // namespace labelfit
