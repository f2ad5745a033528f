#include "tools/kittool/KitWidgetTree.h"

#include "asset/FScreenRegistry.h"
#include "core/FDebug.h"
#include "image/FImage.h"
#include "io/FInStream.h"
#include "ui/FButton.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "ui/FScreen.h"
#include "ui/FWidgetFactory.h"
#include "ui/FWidgetTypes.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace {

// The type code each built widget came from.
std::map<const FWidget*, uint32_t> s_types;

template <uint32_t Type> FRefT<FWidget> recordType(FContainer& parent);

// The engine's creators, wrapped to remember the code.
std::map<uint32_t, FWidgetFactory::Creator>& engineCreators()
{
    // Keyed by type code, this holds the creator that was registered before the wrapper replaced
    // it. It lives across loads, so a second load still reaches the engine's originals.
    static std::map<uint32_t, FWidgetFactory::Creator> creators;
    return creators;
}

template <uint32_t Type> FRefT<FWidget> recordType(FContainer& parent)
{
    // Builds the widget with the saved creator, then keys its address to the code so describe can
    // name the child's type.
    FRefT<FWidget> widget = engineCreators()[Type](parent);
    s_types[widget.get()] = Type;
    return widget;
}

template <uint32_t Type> void wrap()
{
    // A tree read before may have left the wrapper registered: wrapping it
    // again would make it call itself.
    FWidgetFactory::Creator creator = FWidgetFactory::find(Type);
    // A code with no creator at all is left unwrapped, and its widgets later show type 0.
    if (creator != nullptr && creator != &recordType<Type>) {
        engineCreators()[Type] = creator;
        FWidgetFactory::registerType(Type, &recordType<Type>);
    }
}

// Reads a button record (the widget part, then 44 bytes of skin, caption,
// placement and neighbours) where no button class is registered, so that
// trees with buttons can be looked into.
class StandInButton : public FWidget
{
public:
    StandInButton(FContainer* parent) : FWidget(parent, true) {}
    void draw(FDrawContext&) override {}
    void load(FInStream& stream, FScreenRegistry& registry, std::vector<int32_t>& ids) override
    {
        FWidget::load(stream, registry, ids);
        for (int i = 0; i < 44; ++i)
            stream.readUInt8();
    }
};

FRefT<FWidget> createStandInButton(FContainer& parent)
{
    return FRefT<FWidget>(makeRef<StandInButton>(engineNew<StandInButton>(k_memObject, &parent)));
}

// A video, flash or effect sprite's record is an image widget's: where the
// game's class is not registered, an image widget reads it.
FRefT<FWidget> createStandInVideoSprite(FContainer& parent)
{
    return FRefT<FWidget>(makeRef<FImageWidget>(engineNew<FImageWidget>(k_memObject, &parent, true)));
}

class TreeScreen : public FScreen
{
public:
    // The screen only hosts the loaded tree; its text reload does nothing.
    void reloadTexts(int32_t) override {}
};

std::string typeName(uint32_t type)
{
    if (const char* name = FWidgetTypes::className(type)) return name;
    char hex[16];
    // An unnamed code prints as eight hex digits, e.g. 26 gives "0x0000001A".
    std::snprintf(hex, sizeof hex, "0x%08X", type);
    return hex;
}

// Recursive: a widget missing from ids gets id 0, and a child whose address is not in s_types gets
// type 0. The casts are tried in order, so only the first class that matches adds its fields.
KitWidgetTree::Node describe(FWidget& widget, uint32_t type, const std::map<const FWidget*, int32_t>& ids)
{
    KitWidgetTree::Node node;
    const auto id = ids.find(&widget);
    node.id = id != ids.end() ? id->second : 0;
    node.type = type;
    node.x = widget.rect().left;
    node.y = widget.rect().top;
    node.width = widget.width();
    node.height = widget.height();
    node.visible = widget.isVisible();
    // Both streams gather the same extra fields. The JSON ones begin with ", " so printJson can
    // splice them in after "visible".
    std::ostringstream json;
    std::ostringstream text;
    if (auto* container = dynamic_cast<FContainer*>(&widget)) {
        json << ", \"scroll\": [" << container->scrollOffset().x << ", " << container->scrollOffset().y
             << "], \"depth\": " << container->depth() << ", \"scale\": [" << container->scale().x << ", "
             << container->scale().y << "]";
        text << " scroll " << container->scrollOffset().x << "," << container->scrollOffset().y << " depth "
             << container->depth() << " scale " << container->scale().x << "," << container->scale().y;
        for (FWidget* child : container->children()) {
            const auto code = s_types.find(child);
            node.children.push_back(describe(*child, code != s_types.end() ? code->second : 0, ids));
        }
    } else if (auto* image = dynamic_cast<FImageWidget*>(&widget)) {
        // With no image set, the asset id is reported as 0.
        const int32_t asset = image->getImage().get() != nullptr ? image->getImage()->id() : 0;
        json << ", \"image\": " << asset;
        text << " image " << asset;
    } else if (auto* button = dynamic_cast<FButton*>(&widget)) {
        // With no skin set, the skin id is reported as 0.
        const int32_t skin = button->skin().get() != nullptr ? button->skin()->id() : 0;
        const char* enabled = button->isEnabled() ? "true" : "false";
        json << ", \"skin\": " << skin << ", \"placement\": " << button->imagePlacement()
             << ", \"scale\": " << button->imageScale() << ", \"enabled\": " << enabled;
        text << " skin " << skin << " placement " << button->imagePlacement() << " scale "
             << button->imageScale() << (button->isEnabled() ? " enabled" : " disabled");
    } else if (auto* label = dynamic_cast<FLabel*>(&widget)) {
        if (label->wordWrap()) {
            json << ", \"wrap\": true";
            text << " wrap";
        }
        // Only what differs from a plain label: left on the base line, the
        // origin following the alignments.
        if (label->horizontalAlignment() != 1 || label->verticalAlignment() != 3) {
            json << ", \"align\": [" << label->horizontalAlignment() << ", " << label->verticalAlignment()
                 << "]";
            text << " align " << label->horizontalAlignment() << "," << label->verticalAlignment();
        }
        // The origin is printed only when it is set explicitly rather than left automatic.
        if (label->origin().x != FLabel::k_automaticOrigin) {
            json << ", \"origin\": [" << label->origin().x << ", " << label->origin().y << "]";
            text << " origin " << label->origin().x << "," << label->origin().y;
        }
    }
    node.jsonFields = json.str();
    node.textFields = text.str();
    return node;
}

void printJson(std::ostringstream& out, const KitWidgetTree::Node& node)
{
    // Keys come in a fixed order, and a widget without children ends with "children": [].
    out << "{\"id\": " << node.id << ", \"type\": \"" << typeName(node.type) << "\", \"rect\": [" << node.x
        << ", " << node.y << ", " << node.width << ", " << node.height
        << "], \"visible\": " << (node.visible ? "true" : "false") << node.jsonFields << ", \"children\": [";
    for (size_t i = 0; i < node.children.size(); ++i) {
        if (i != 0) out << ", ";
        printJson(out, node.children[i]);
    }
    out << "]}";
}

void printText(std::ostringstream& out, const KitWidgetTree::Node& node, int depth)
{
    // Indentation is 2 + 2 × depth spaces, so the root gets 2 and its children get 4.
    out << std::string(size_t(depth) * 2 + 2, ' ') << node.id << " " << typeName(node.type) << " " << node.x
        << "," << node.y << " " << node.width << "x" << node.height << (node.visible ? " visible" : " hidden")
        << node.textFields << "\n";
    for (const auto& child : node.children)
        printText(out, child, depth + 1);
}

} // namespace

KitWidgetTree::KitWidgetTree() = default;
KitWidgetTree::~KitWidgetTree() = default;

void KitWidgetTree::loadWidgetTree(FInStream& reader, FScreenRegistry& registry, std::vector<int32_t>& ids)
{
    FWidgetFactory::registerEngineTypes();
    for (uint32_t button : {FWidgetTypes::k_button, FWidgetTypes::k_invisibleButton}) {
        if (FWidgetFactory::find(button) == nullptr)
            FWidgetFactory::registerType(button, &createStandInButton);
    }
    // Step sliders, fade-swap widgets, animated menu buttons and the game's
    // container kinds of the story screen read a container record; the game's
    // classes are not linked here.
    for (uint32_t container :
         {FWidgetTypes::k_stepSlider, FWidgetTypes::k_fadeSwapWidget, FWidgetTypes::k_animatedMenuButton,
          FWidgetTypes::k_mapView, FWidgetTypes::k_hudPanel, FWidgetTypes::k_storyPanel,
          FWidgetTypes::k_awardsViewport, FWidgetTypes::k_factoryContainer}) {
        if (FWidgetFactory::find(container) == nullptr)
            FWidgetFactory::registerType(container, &FWidgetFactory::createChild<FContainer>);
    }
    for (uint32_t video :
         {FWidgetTypes::k_videoSprite, FWidgetTypes::k_characterVideoSprite,
          FWidgetTypes::k_queuedVideoSprite, FWidgetTypes::k_flashSprite, FWidgetTypes::k_effectSprite}) {
        if (FWidgetFactory::find(video) == nullptr)
            FWidgetFactory::registerType(video, &createStandInVideoSprite);
    }
    // Only the codes wrapped here get recorded types; widgets of any other code show type 0.
    wrap<FWidgetTypes::k_container>();
    wrap<FWidgetTypes::k_stepSlider>();
    wrap<FWidgetTypes::k_fadeSwapWidget>();
    wrap<FWidgetTypes::k_animatedMenuButton>();
    wrap<FWidgetTypes::k_image>();
    wrap<FWidgetTypes::k_videoSprite>();
    wrap<FWidgetTypes::k_characterVideoSprite>();
    wrap<FWidgetTypes::k_queuedVideoSprite>();
    wrap<FWidgetTypes::k_mapView>();
    wrap<FWidgetTypes::k_hudPanel>();
    wrap<FWidgetTypes::k_storyPanel>();
    wrap<FWidgetTypes::k_awardsViewport>();
    wrap<FWidgetTypes::k_factoryContainer>();
    wrap<FWidgetTypes::k_flashSprite>();
    wrap<FWidgetTypes::k_effectSprite>();
    wrap<FWidgetTypes::k_marker>();
    wrap<FWidgetTypes::k_label>();
    wrap<FWidgetTypes::k_button>();
    wrap<FWidgetTypes::k_invisibleButton>();
    wrap<FWidgetTypes::k_editBox>();
    TreeScreen screen;
    // Marks where this load's ids begin in ids, so that only they are mapped to widgets and later
    // erased.
    const size_t first = ids.size();
    try {
        screen.load(reader, registry, ids);
    } catch (const FDebug::VellumcoreException&) {
        failure = "the widget tree could not be read (see the report above)";
    } catch (const FDebug::TreatedException&) {
        failure = "the widget tree could not be read (see the report above)";
    }
    std::map<const FWidget*, int32_t> widgetIds;
    for (size_t i = first; i < ids.size(); ++i) {
        // Ids whose registry entry is not an FWidget are skipped.
        if (auto* widget = registry.findInFirst(ids[i]).as<FWidget>()) widgetIds[widget] = ids[i];
    }
    // The screen itself is reported under the plain container code.
    root = describe(screen, FWidgetTypes::k_container, widgetIds);
    // The screen's children die with the registry's handles; forget them.
    s_types.clear();
    // Erases from the registry each id this load added; the ids vector itself is left as it was.
    for (int32_t id : std::vector<int32_t>(ids.begin() + long(first), ids.end()))
        registry.erase(id);
}

std::string KitWidgetTree::json() const
{
    std::ostringstream out;
    // Renders the root stored by the last load, or a default Node if nothing has been loaded.
    printJson(out, root);
    return out.str();
}

std::string KitWidgetTree::text() const
{
    std::ostringstream out;
    // The text starts at depth 0, so the root line is indented by two spaces.
    printText(out, root, 0);
    return out.str();
}
