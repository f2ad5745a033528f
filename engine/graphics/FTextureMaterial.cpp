/*
 * A material joins its registry's material set when it is built and leaves that set through
 * release, both under the registry lock; the destructor calls release too.
 */
#include "graphics/FTextureMaterial.h"

#include "graphics/FTextureRegistry.h"

FTextureMaterial::FTextureMaterial(std::shared_ptr<FTextureRegistry> registry, uint32_t texture,
                                   int32_t width, int32_t height, bool opaque)
    : m_registry(std::move(registry)), m_texture(texture), m_width(width), m_height(height), m_opaque(opaque)
{
    std::lock_guard<std::mutex> lock(m_registry->m_registryLock);
    m_registry->m_materials.insert(this);
}

FTextureMaterial::~FTextureMaterial()
{
    release();
}

void FTextureMaterial::release()
{
    std::lock_guard<std::mutex> lock(m_registry->m_registryLock);
    // unregisterLocked is reached only while m_registered is set.
    if (m_registered) m_registry->unregisterLocked(this);
}

bool FTextureMaterial::hasTexture() const
{
    return texture() != 0;
}

uint32_t FTextureMaterial::texture() const
{
    // Read under the registry lock, which guards the number as release turns it to 0.
    std::lock_guard<std::mutex> lock(m_registry->m_registryLock);
    return m_texture;
}
