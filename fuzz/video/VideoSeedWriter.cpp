// Writes the seed corpus of a video harness with our own writers: for the GW
// video harness small videos with every record kind, sequences and key
// frames; for the Theora harness clips of every chroma layout, odd sizes and
// picture offsets, another stream first, several pages, and clips cut short.
// Usage: video_seed_writer gw|theora DIR.
#include "tools/videowriters/GwVideoWriter.h"
#include "tools/videowriters/TheoraWriter.h"

#include "fuzz/SeedFolder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

PngPicture withDeltaKeys(PngPicture p)
{
    for (std::size_t i = 3; i < p.samples.size(); i += 8)
        p.samples[i] = 1;
    return p;
}

std::vector<Bytes> gwSeeds()
{
    std::vector<Bytes> out;
    GwVideoFile plain;
    for (uint32_t i = 0; i < 4; ++i)
        plain.frames.push_back(GwFrameRecord::png(gwTestPngPicture(4, 3, i)));
    plain.keyFrames = {{0, -1}, {2, -1}};
    out.push_back(writeGwVideo(plain));

    GwVideoFile mixed = plain;
    mixed.frames.push_back(GwFrameRecord::png(withDeltaKeys(gwTestPngPicture(4, 3, 9)), true));
    mixed.frames.push_back(GwFrameRecord::repeatFrameZero());
    mixed.frames.push_back(GwFrameRecord::empty(0x07));
    mixed.frames.push_back(GwFrameRecord::jpeg(TestPicture::make(8, 8, 3)));
    mixed.frames.push_back(GwFrameRecord::jpeg32(TestPicture::make(4, 3, 4), gwTestPngPicture(4, 3, 5)));
    PvrFile pvr;
    pvr.width = 4;
    pvr.height = 4;
    pvr.payload.assign(8, 0x3C);
    mixed.frames.push_back(GwFrameRecord::pvr(pvr));
    mixed.frames.push_back(GwFrameRecord::png(gwTestPngPicture(4, 3, 11)));
    mixed.keyFrames.push_back({8, -1});
    out.push_back(writeGwVideo(mixed));

    GwVideoFile sequences = plain;
    sequences.sequenceBlock = true;
    GwSequence walk;
    walk.name = "walk";
    walk.loop = 1;
    walk.entries.resize(3);
    walk.entries[1].startsGroup = true;
    sequences.sequences = {walk, GwSequence{"idle", 0, {}}};
    out.push_back(writeGwVideo(sequences));

    GwVideoFile noKeys = mixed;
    noKeys.keyFrames.clear();
    out.push_back(writeGwVideo(noKeys));

    // A clip whose second frame is a picture of zeros larger than any
    // texture: a few kilobytes that would unpack to a gigabyte.
    GwVideoFile huge = plain;
    PngPicture zeros;
    zeros.width = 16384;
    zeros.height = 16384;
    zeros.colorType = 0;
    zeros.bitDepth = 1;
    zeros.samples.assign(zeros.rowBytes() * 16384, 0);
    huge.frames[1] = GwFrameRecord::png(zeros);
    out.push_back(writeGwVideo(huge));
    return out;
}

TheoraClip theoraClip(TheoraClip::Sampling sampling, int32_t width, int32_t height, int32_t frames)
{
    TheoraClip clip = movingClip(width, height, frames, 3);
    clip.sampling = sampling;
    return clip;
}

Bytes cutShort(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::vector<Bytes> theoraSeeds()
{
    std::vector<Bytes> out;
    const Bytes plain = writeTheora(theoraClip(TheoraClip::k420, 32, 24, 3));
    out.push_back(plain);

    TheoraClip offset = theoraClip(TheoraClip::k422, 21, 13, 4);
    offset.pictureX = 3;
    offset.pictureY = 5;
    out.push_back(writeTheora(offset));

    TheoraClip foreign = theoraClip(TheoraClip::k444, 16, 16, 2);
    foreign.foreignStreamFirst = true;
    foreign.fpsNumerator = 30000;
    foreign.fpsDenominator = 1001;
    out.push_back(writeTheora(foreign));

    // Frames over several pages, with key frames among them.
    TheoraClip pages = theoraClip(TheoraClip::k420, 48, 32, 12);
    pages.keyFrameInterval = 4;
    pages.quality = 63;
    const Bytes paged = writeTheora(pages);
    out.push_back(paged);

    // Cut short: the whole page of frames lost (the clip once crashed the
    // player), and a clip that ends inside a later page.
    out.push_back(cutShort(plain, plain.size() - 5));
    out.push_back(cutShort(paged, paged.size() / 2));
    out.push_back(writeForeignOggStream());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "gw" && kind != "theora") {
        std::fprintf(stderr, "usage: video_seed_writer gw|theora DIR\n");
        return 2;
    }
    writeSeedFolder(argv[2], kind == "gw" ? gwSeeds() : theoraSeeds());
    return 0;
}
