// The GW video player over arbitrary bytes: the header is read with the
// frames kept as they are decoded, then again keeping the source, each
// followed by seeks forward, backward and to key frames.
#include "VideoFuzz.h"

#include "video/FGWVideo.h"
#include "video/FVideoTarget.h"

namespace {

void play(FGWVideo& player, FVideoStreamHost&)
{
    const int32_t frames = player.frameCount();
    if (frames == 0) return;
    FVideoTarget target;
    for (int32_t n : {frames - 1, 0, frames / 2, frames / 2 + 1, 1 % frames, frames - 1}) {
        target.setCurrentFrame(player.seekFrame(target, n));
        if (n == frames / 2) player.dropFrames(0, frames / 2);
    }
    for (int32_t k = 0; k < player.keyFrameCount(); ++k)
        target.setCurrentFrame(player.showKeyFrame(target, k));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes;
    if (!takeVideoFuzzInput(data, size, bytes)) return 0;
    playVideoFuzzInput<FGWVideo>(bytes, false, play);
    playVideoFuzzInput<FGWVideo>(bytes, true, play);
    return 0;
}
