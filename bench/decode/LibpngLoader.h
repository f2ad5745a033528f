#pragma once

class FImage;
class FInStream;

// The PNG loader as it was before the engine's own decoder: libpng reading
// through a stream callback. The same pixels, trailer and failure texts.
void loadPngWithLibpng(FInStream& stream, FImage& image);
