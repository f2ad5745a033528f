#pragma once

// Where the demo design puts a world's hidden items and which emoji each one
// shows. Every item of a table gets a cell of its own in a grid over the
// scene (shuffled, and jittered within the cell), so that the items of one
// search never cover each other; the differences' grid covers only the
// corner of the scene that the spot-the-differences views show; every distinct item of the world gets an
// emoji of its own while the glyphs last, the Picture table's first, so that
// no two items of one search look alike. A character's items (Zibbo, Vessa,
// Starmantle, Tuff, Drabb) all show the picture the strip shows for that
// character, which no other item shows; likewise each traveler shows the
// hint picture the strip gives its place in the travelers search.

#include <cstdint>
#include <map>
#include <string>

struct ScreenManifest;

class KitItemLayout
{
public:
    struct Place
    {
        std::string emoji;
        double x = 0, y = 0; // the item's centre in the scene
        double size = 0;     // the glyph's drawn height
        double angle = 0;    // degrees

        // The square the turned glyph stays inside, centred on the item
        // (a little wider than the glyph's turned height, since glyphs are
        // about square and a little wider at most).
        double reach() const;
    };

    // What the spot-the-differences views show of the scene: its top-left
    // corner of the story layout's map area (content/screens/029.lua), which
    // nothing scrolls; the differences lie inside it.
    static constexpr double k_differencesViewWidth = 400;
    static constexpr double k_differencesViewHeight = 480;

    explicit KitItemLayout(const ScreenManifest& world);

    // The place of an item key (a copy's key keeps its "Multiple" part; a
    // companion is asked for by its item's key); null for keys of no item.
    const Place* find(const std::string& key) const;

    // The layout of the world's manifest, made once and shared by all threads.
    static const KitItemLayout& of(const ScreenManifest& world);

private:
    std::map<std::string, Place> m_places;
};
