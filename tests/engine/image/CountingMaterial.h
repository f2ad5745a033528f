#pragma once

#include "image/FMaterial.h"

// A material that counts the times its image lets its texture go.
class CountingMaterial : public FMaterial
{
public:
    explicit CountingMaterial(int* releases) : m_releases(releases) {}
    void release() override { ++*m_releases; }
    bool hasTexture() const override { return true; }

private:
    int* m_releases;
};
