#include "platform/FCursorSdl.h"

#include "image/FImage.h"

#include <SDL.h>

FCursorSdl::FCursorSdl(const FCursorImage& picture)
    : FCursorImage(picture.image(), picture.hotSpot(), picture.pixels(), picture.size())
{
    if (size() <= 0) return;
    // SDL reads the words but does not keep them: the surface lives only
    // until the cursor is made.
    std::vector<uint32_t> words = pixels();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(words.data(), size(), size(), 32, size() * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    m_cursor = SDL_CreateColorCursor(surface, hotSpot().x, hotSpot().y);
    SDL_FreeSurface(surface);
}

FCursorSdl::~FCursorSdl()
{
    if (m_cursor != nullptr) SDL_FreeCursor(m_cursor);
}
