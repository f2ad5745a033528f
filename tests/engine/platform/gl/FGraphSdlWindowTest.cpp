// The SDL game window as the player first sees it: its title comes from the
// system's interface language.
#include "engine/platform/gl/GlRenderSupport.h"
#include "platform/FGraphSdl.h"

#include "core/FApplication.h"
#include "support/EnvGuard.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace glrender;

TEST(GraphSdlWindowTest, TheWindowIsTitledInTheSystemsInterfaceLanguageWhenItIsMade)
{
    const EnvGuard all("LC_ALL", nullptr);
    const EnvGuard messages("LC_MESSAGES", nullptr);
    const struct
    {
        const char* lang;
        const char* title;
    } cases[] = {
        {"fr_FR.UTF-8", "Zobbo au Loin"},
        {"en_US.UTF-8", "Zibbo Far Afield"},
        {"es_ES.UTF-8", "Zibbo Far Afield"},
    };
    for (const auto& c : cases) {
        const EnvGuard lang("LANG", c.lang);
        FApplication application;
        TestGraph graph;
        graph.createWindowAndDevice({64, 48}, {64, 48}, FGraph::k_modeFixedWindow);
        ASSERT_TRUE(graph.hasWindow()) << graph.lastError();
        EXPECT_STREQ(SDL_GetWindowTitle(graph.window()), c.title) << c.lang;
    }
}

} // namespace
