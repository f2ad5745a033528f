#pragma once

#include "graphics/FCursorImage.h"

struct SDL_Cursor;

// A pointer image as an SDL colour cursor. A cursor that SDL cannot make
// (a video driver without cursors, such as the offscreen one) stays complete
// with no SDL cursor (the system arrow shows instead, where there is one).
class FCursorSdl : public FCursorImage
{
public:
    // The SDL cursor of a picture made elsewhere (on the user-interface
    // thread): its pixels, read when it was made, not the image again.
    explicit FCursorSdl(const FCursorImage& picture);
    ~FCursorSdl() override;

    SDL_Cursor* cursor() const { return m_cursor; }

private:
    SDL_Cursor* m_cursor = nullptr;
};
