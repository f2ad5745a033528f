#include "engine/video/VideoTestSupport.h"

#include "asset/FAssetStream.h"
#include "core/FApplication.h"
#include "core/FServiceSlots.h"
#include "game/widgets/VideoFrameImage.h"
#include "game/widgets/VideoSprite.h"
#include "tools/videowriters/GwVideoWriter.h"
#include "ui/FContainer.h"
#include "video/FGWVideo.h"
#include "video/FVideo.h"
#include "video/FVideoLoaderModule.h"
#include "video/FVideoPlayer.h"
#include "video/FVideoStreamHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A GW clip made by our writer, played by a sprite through the real player.
TEST(VideoSpriteClipTest, GwClipPlaysItsFramesAndEnds)
{
    FApplication application;
    FVideoLoaderModule gwModule{k_slotGwVideoLoader, ".gwvideo"};
    GwVideoFile file = gwPictureVideo(4, 6, 4, 11);
    const Bytes bytes = writeGwVideo(file);
    FRef handle = FAsset::emptyHandle();
    gwModule.createFromStream(handle,
                              FAssetStream::makeCopy(bytes.data(), static_cast<int64_t>(bytes.size())));
    FRefT<FVideo> video(handle);
    ASSERT_NE(video.get(), nullptr);
    ASSERT_TRUE(video->isLoaded());

    // The pictures a player shows for each frame, for comparison.
    std::vector<Bytes> expected;
    for (int32_t frame = 0; frame < 4; ++frame) {
        FVideoTarget target;
        video->player()->seekFrame(target, frame);
        expected.push_back(pictureOf(target));
    }
    ASSERT_NE(expected[0], expected[1]);

    FContainer root;
    VideoSprite sprite(&root);
    sprite.setVideo(video, true);
    EXPECT_EQ(sprite.width(), 6);
    EXPECT_EQ(sprite.height(), 4);
    sprite.play(false);
    EXPECT_EQ(pictureOf(*sprite.frameImage()), expected[0]);
    sprite.update(50);
    EXPECT_EQ(pictureOf(*sprite.frameImage()), expected[1]);
    sprite.update(100); // two frames: the last one is shown
    EXPECT_EQ(sprite.currentFrame(), 3);
    EXPECT_EQ(pictureOf(*sprite.frameImage()), expected[3]);
    sprite.update(50);
    EXPECT_FALSE(sprite.isPlaying());

    // Backwards from the last frame.
    sprite.play(true);
    EXPECT_EQ(pictureOf(*sprite.frameImage()), expected[3]);
    sprite.update(50);
    EXPECT_EQ(pictureOf(*sprite.frameImage()), expected[2]);
}

// A clip that a worker loads in the background (as the game module's
// background loads do) while the UI thread shows it on a sprite, plays a few
// frames and lets go of sprite and clip before the worker is done: the sprite
// shows frame 0 once the clip is loaded, and nothing races or reads what was
// let go of (run under tsan).
TEST(VideoSpriteClipTest, AClipLetGoOfWhileAWorkerLoadsItIsSafe)
{
    FApplication application;
    FVideoLoaderModule gwModule{k_slotGwVideoLoader, ".gwvideo"};
    const Bytes bytes = writeGwVideo(gwPictureVideo(6, 6, 4, 21));
    Bytes first;
    {
        FVideoStreamHost host(FAssetStream::makeCopy(bytes.data(), static_cast<int64_t>(bytes.size())),
                              false);
        FGWVideo player(host);
        player.readHeader();
        FVideoTarget target;
        player.seekFrame(target, 0);
        first = pictureOf(target);
    }
    FContainer root;
    for (int round = 0; round < 40; ++round) {
        FRef handle = FAsset::emptyHandle();
        handle.setTarget(engineNew<FVideo>(k_memObject));
        FRefT<FVideo> video(handle);
        video->setEntryFlags(FAsset::k_flagLoadOnUse);
        video->choosePlayer(FString(".gwvideo"));
        video->setSource(FAssetStream::makeCopy(bytes.data(), static_cast<int64_t>(bytes.size())));
        // The worker holds its own handle, as a background load does.
        std::thread worker([held = FRefT<FVideo>(video)] { held->complete(); });
        {
            auto sprite = makeRef(engineNew<VideoSprite>(k_memObject, &root, true));
            sprite->setVideo(video, false);
            sprite->play(false);
            EXPECT_EQ(pictureOf(*sprite->frameImage()), first);
            for (int step = 0; step < round % 5; ++step)
                sprite->update(50);
        }
        video.release();
        handle.release();
        worker.join();
    }
}

} // namespace
