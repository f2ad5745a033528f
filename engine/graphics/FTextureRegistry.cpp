/*
 * Turns an image's root pixels into a device texture on first request and records it on the root
 * as an FTextureMaterial, with a one-entry cache of the last root looked up. Texture numbers leave
 * materials through unregisterLocked or releaseDeviceResources and go into a deferred list, which
 * releaseDeferredTextures frees on the device. m_registryLock guards the material set and
 * m_releaseLock guards the deferred list; where both are held, m_registryLock is taken first.
 */
#include "graphics/FTextureRegistry.h"

#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "graphics/FRenderDevice.h"
#include "graphics/FShapeEmitter.h"
#include "graphics/FTextureMaterial.h"
#include "image/FImage.h"

#include <vector>

FTextureRegistry::FTextureRegistry(FRenderDevice* device) : m_device(device) {}

uint32_t FTextureRegistry::textureFor(const FRefT<FImage>& image, bool* opaque)
{
    bool ignored = false;
    // Without an out-parameter the result goes to a local, so every path below can write isOpaque
    // without checking for null.
    bool& isOpaque = opaque != nullptr ? *opaque : ignored;
    isOpaque = false;
    const FImage* root = FShapeEmitter::rootImage(image.get());
    if (root == nullptr) return 0;
    auto remember = [&](uint32_t texture, bool textureOpaque) {
        m_lastRoot = root;
        m_lastTexture = texture;
        m_lastOpaque = textureOpaque;
        isOpaque = textureOpaque;
        return texture;
    };
    if (root == m_lastRoot) return remember(m_lastTexture, m_lastOpaque);
    if (auto* material = dynamic_cast<FTextureMaterial*>(root->material())) {
        // A material whose texture is 0 has given its number back through unregisterLocked or
        // releaseDeviceResources; it falls through, and a new texture is made from the pixels.
        if (const uint32_t texture = material->texture()) return remember(texture, material->opaque());
    }
    if (m_device == nullptr) return 0;
    // An image whose pixels are not there (not loaded yet, or let go while a
    // queued frame still draws it) is left out of this frame; it is not a
    // picture of the wrong format.
    if (root->pixels() == nullptr) return 0;
    if (root->format() != k_pixelBgra8) ZIBBO_FAIL_TEXT("Only supporting BGRA");

    const FImageRect& rect = root->pixelRect();
    const int32_t width = rect.width();
    const int32_t height = rect.height();
    if (width <= 0 || height <= 0) return 0;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // The stored rectangle is turned into top-down rows. For a root 100 high storing rows 20..60,
    // source runs from top 40 to bottom 80, so copyRegionTo starts at image row 20 and buffer row
    // 0 holds the lowest stored row.
    const FTopDownRect source{rect.left, root->height() - rect.top, rect.right, root->height() - rect.bottom};
    root->copyRegionTo(pixels.data(), {width, height}, k_pixelBgra8, source, {0, 0});
    const uint32_t texture = m_device->createTexture(width, height, pixels.data());
    if (texture == 0) {
        ZIBBO_LOG(k_logWarn, false) << "Could not create a texture of " << width << "x" << height;
        return 0;
    }
    // Read from the bytes the texture got, so it holds for what is drawn.
    bool textureOpaque = true;
    // Alpha is every fourth byte from offset 3, and the scan stops at the first byte that is not
    // 0xFF.
    for (size_t alpha = 3; alpha < pixels.size() && textureOpaque; alpha += 4)
        textureOpaque = pixels[alpha] == 0xFF;
    auto* material =
        engineNew<FTextureMaterial>(k_memObject, shared_from_this(), texture, width, height, textureOpaque);
    if (material == nullptr) {
        m_device->releaseTexture(texture);
        return 0;
    }
    // The image hands the material to its root.
    image->setMaterial(makeRef<FMaterial>(material));
    return remember(texture, textureOpaque);
}

void FTextureRegistry::unregisterLocked(FTextureMaterial* material)
{
    m_materials.erase(material);
    material->m_registered = false;
    if (material->m_texture != 0) deferRelease(material->m_texture);
    material->m_texture = 0;
}

void FTextureRegistry::deferRelease(uint32_t texture)
{
    std::lock_guard<std::mutex> lock(m_releaseLock);
    m_deferred.push_back(texture);
}

void FTextureRegistry::releaseDeferredTextures()
{
    // A texture freed now may get its number again for a new image.
    m_lastRoot = nullptr;
    m_lastTexture = 0;
    {
        std::lock_guard<std::mutex> lock(m_releaseLock);
        // The lock is held only for the exchange, and the device calls below run without it.
        // Textures deferred in the meantime wait for the next call.
        m_releasing.swap(m_deferred);
    }
    if (m_device != nullptr) {
        for (uint32_t texture : m_releasing) {
            if (texture != 0) m_device->releaseTexture(texture);
        }
    }
    m_releasing.clear();
}

void FTextureRegistry::releaseDeviceResources()
{
    {
        std::lock_guard<std::mutex> lock(m_registryLock);
        for (FTextureMaterial* material : m_materials) {
            material->m_registered = false;
            if (material->m_texture != 0) deferRelease(material->m_texture);
            material->m_texture = 0;
        }
        m_materials.clear();
    }
    releaseDeferredTextures();
}

void FTextureRegistry::detachDevice()
{
    // This runs while m_device is still set, so the deferred textures are freed on the device;
    // once m_device is null, releaseDeferredTextures only empties the list.
    releaseDeviceResources();
    m_device = nullptr;
}

size_t FTextureRegistry::materialCount()
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    return m_materials.size();
}

size_t FTextureRegistry::deferredCount()
{
    std::lock_guard<std::mutex> lock(m_releaseLock);
    return m_deferred.size();
}
