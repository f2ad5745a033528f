// Decoding speed of the engine's image loaders against the libraries' own
// decoders on the same 2400 x 1600 picture, side by side in one run.
//
// JPEG: the engine's decoder (to bottom-up B, G, R, A) against libjpeg-turbo
// decoding to B, G, R, A with its accurate integer transform. PNG: the engine's
// loader (bottom-up B, G, R, A, grey masks) against a bare libpng decode of the
// same file into R, G, B, A rows, and against the engine's former loader
// (libpng with its transformations), on the bench's own picture and on every
// picture of the demo kit. Counters: megapixels per second; the JPEG ratio is
// ours over theirs in time, the PNG "speed" figures theirs over ours (above 1:
// ours is faster), both in the thread's CPU time (steady on a loaded machine)
// and in wall time.
#include "core/FMemory.h"
#include "decode/LibpngLoader.h"
#include "image/FImage.h"
#include "image/FJpegDecompress.h"
#include "image/FPngLoader.h"
#include "io/FInStream.h"
#include "io/FMemoryStreambuf.h"
#include "tools/imagewriters/JpegWriter.h"
#include "tools/imagewriters/PngWriter.h"
#include "tools/imagewriters/TestPicture.h"

#include "support/ThreadCpuTime.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t k_width = 2400;
constexpr int32_t k_height = 1600;
constexpr double k_megapixels = k_width * double(k_height) / 1e6;

using Bytes = std::vector<uint8_t>;

const Bytes& jpegFile()
{
    static const Bytes bytes = [] {
        JpegOptions options;
        options.sampling = JpegOptions::k420;
        options.quality = 85;
        return writeJpeg(TestPicture::make(k_width, k_height, 11), options);
    }();
    return bytes;
}

const Bytes& pngFile()
{
    static const Bytes bytes = [] {
        const TestPicture picture = TestPicture::make(k_width, k_height, 11);
        std::vector<uint8_t> rgba(static_cast<std::size_t>(k_width) * k_height * 4);
        for (std::size_t i = 0; i < static_cast<std::size_t>(k_width) * k_height; ++i) {
            std::memcpy(&rgba[i * 4], &picture.rgb[i * 3], 3);
            rgba[i * 4 + 3] = static_cast<uint8_t>(i);
        }
        return writePng(PngPicture::rgba(k_width, k_height, std::move(rgba)));
    }();
    return bytes;
}

void setRate(benchmark::State& state)
{
    state.counters["MPix/s"] =
        benchmark::Counter(k_megapixels * state.iterations(), benchmark::Counter::kIsRate);
}

void decodeWithEngine(Bytes& bytes)
{
    FInStream stream(
        engineNew<FMemoryStreambuf>(k_memStream, bytes.data(), static_cast<int64_t>(bytes.size())));
    FImage image;
    FJpegDecompress(stream).decode(image);
    benchmark::DoNotOptimize(image.pixels());
}

void decodeWithTurbo(const Bytes& bytes)
{
    // A new buffer for every picture, as the engine's decoder makes one.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<std::size_t>(k_width) * k_height * 4]);
    jpeg_decompress_struct d{};
    jpeg_error_mgr error{};
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGRA;
    d.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &pixels[static_cast<std::size_t>(d.output_scanline) * k_width * 4];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.get());
}

void BM_JpegEngine(benchmark::State& state)
{
    Bytes bytes = jpegFile();
    for (auto _ : state)
        decodeWithEngine(bytes);
    setRate(state);
}

void BM_JpegTurbo(benchmark::State& state)
{
    const Bytes& bytes = jpegFile();
    for (auto _ : state)
        decodeWithTurbo(bytes);
    setRate(state);
}

// Both decoders in turn on every iteration, so that both see the same machine
// load: the rate of each and the ratio of their times (goal: at most 1.2),
// in CPU time ("cpu ratio") and in wall time ("time ratio").
void BM_JpegSideBySide(benchmark::State& state)
{
    Bytes bytes = jpegFile();
    using Clock = std::chrono::steady_clock;
    Clock::duration engine{};
    Clock::duration turbo{};
    double engineCpu = 0;
    double turboCpu = 0;
    for (auto _ : state) {
        const double c0 = threadCpuSeconds();
        const Clock::time_point t0 = Clock::now();
        decodeWithEngine(bytes);
        const Clock::time_point t1 = Clock::now();
        const double c1 = threadCpuSeconds();
        decodeWithTurbo(bytes);
        turbo += Clock::now() - t1;
        turboCpu += threadCpuSeconds() - c1;
        engine += t1 - t0;
        engineCpu += c1 - c0;
    }
    const double engineSeconds = std::chrono::duration<double>(engine).count();
    const double turboSeconds = std::chrono::duration<double>(turbo).count();
    state.counters["engine MPix/s"] = k_megapixels * state.iterations() / engineCpu;
    state.counters["turbo MPix/s"] = k_megapixels * state.iterations() / turboCpu;
    state.counters["cpu ratio"] = engineCpu / turboCpu;
    state.counters["time ratio"] = engineSeconds / turboSeconds;
}

void loadPng(const Bytes& bytes, void (*load)(FInStream&, FImage&))
{
    // The loaders read through a stream, as from a kit; the bytes stay put.
    auto* data = const_cast<uint8_t*>(bytes.data());
    FInStream stream(engineNew<FMemoryStreambuf>(k_memStream, data, static_cast<int64_t>(bytes.size())));
    FImage image;
    load(stream, image);
    benchmark::DoNotOptimize(image.pixels());
}

void loadWithEngine(const Bytes& bytes)
{
    loadPng(bytes, &FPngLoader::load);
}

void loadWithFormerLoader(const Bytes& bytes)
{
    loadPng(bytes, &loadPngWithLibpng);
}

struct PngSource
{
    const Bytes* bytes;
    std::size_t offset;
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->bytes->size() - source->offset) png_error(png, "short");
    std::memcpy(data, source->bytes->data() + source->offset, length);
    source->offset += length;
}

// libpng as an application calls it at its plainest: the file's own rows,
// top row first, no transformations.
void decodeWithBareLibpng(const Bytes& bytes)
{
    PngSource source{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::unique_ptr<uint8_t[]> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, readFromMemory);
        png_read_info(png, info);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const std::size_t pitch = png_get_rowbytes(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        pixels.reset(new uint8_t[pitch * height]);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = &pixels[y * pitch];
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.get());
}

void BM_PngEngine(benchmark::State& state)
{
    const Bytes& bytes = pngFile();
    for (auto _ : state)
        loadWithEngine(bytes);
    setRate(state);
}

void BM_PngBare(benchmark::State& state)
{
    const Bytes& bytes = pngFile();
    for (auto _ : state)
        decodeWithBareLibpng(bytes);
    setRate(state);
}

// The decoders of one side-by-side row, each timed in CPU and wall time.
struct Contender
{
    const char* name;
    void (*decode)(const Bytes&);
    double cpu = 0;
    double wall = 0;
};

// Every decoder in turn on each picture of every iteration, so that all see
// the same machine load. Counters: each decoder's rate, and the speed of the
// engine's loader against each other one (its time over the engine's).
void sideBySide(benchmark::State& state, const std::vector<const Bytes*>& pictures, double megapixels)
{
    Contender contenders[] = {{"engine", &loadWithEngine},
                              {"bare libpng", &decodeWithBareLibpng},
                              {"former loader", &loadWithFormerLoader}};
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (const Bytes* picture : pictures) {
            for (Contender& c : contenders) {
                const double c0 = threadCpuSeconds();
                const Clock::time_point t0 = Clock::now();
                c.decode(*picture);
                c.wall += std::chrono::duration<double>(Clock::now() - t0).count();
                c.cpu += threadCpuSeconds() - c0;
            }
        }
    }
    const Contender& engine = contenders[0];
    for (const Contender& c : contenders)
        state.counters[std::string(c.name) + " MPix/s"] = megapixels * state.iterations() / c.cpu;
    for (const Contender& c : contenders) {
        if (&c == &engine) continue;
        state.counters[std::string("cpu speed vs ") + c.name] = c.cpu / engine.cpu;
        state.counters[std::string("time speed vs ") + c.name] = c.wall / engine.wall;
    }
}

void BM_PngSideBySide(benchmark::State& state)
{
    sideBySide(state, {&pngFile()}, k_megapixels);
}

// The demo kit's pictures, read out of the kit (ZIBBO_DEMO_KIT, else the one
// the kit tool's test builds) with unzip.
struct KitPictures
{
    std::vector<Bytes> files;
    double megapixels = 0;
};

const KitPictures& kitPictures()
{
    static const KitPictures pictures = [] {
        KitPictures out;
        const char* kit = std::getenv("ZIBBO_DEMO_KIT");
        const std::string path = kit != nullptr ? kit : DEMO_KIT;
        if (!std::filesystem::exists(path) || std::system("command -v unzip > /dev/null 2>&1") != 0)
            return out;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("zibbo-bench-png-" + std::to_string(::getpid()));
        const std::string unzip = "unzip -q -o '" + path + "' '*.png' -d '" + folder.string() + "'";
        if (std::system(unzip.c_str()) == 0) {
            std::vector<std::filesystem::path> names;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                if (entry.is_regular_file()) names.push_back(entry.path());
            std::sort(names.begin(), names.end());
            for (const auto& name : names) {
                std::ifstream in(name, std::ios::binary);
                out.files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                const Bytes& file = out.files.back();
                if (file.size() >= 24)
                    out.megapixels += double((file[16] << 24 | file[17] << 16 | file[18] << 8 | file[19])) *
                                      double((file[20] << 24 | file[21] << 16 | file[22] << 8 | file[23])) /
                                      1e6;
            }
        }
        std::filesystem::remove_all(folder);
        return out;
    }();
    return pictures;
}

void BM_PngKitSideBySide(benchmark::State& state)
{
    const KitPictures& kit = kitPictures();
    if (kit.files.empty()) {
        state.SkipWithError("needs the demo kit (make kit, or ZIBBO_DEMO_KIT) and unzip");
        return;
    }
    std::vector<const Bytes*> pictures;
    for (const Bytes& file : kit.files)
        pictures.push_back(&file);
    sideBySide(state, pictures, kit.megapixels);
    state.counters["pictures"] = static_cast<double>(kit.files.size());
}

} // namespace

BENCHMARK(BM_JpegEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegSideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngKitSideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
