#include "image/FImageLoaderModule.h"

#include "asset/FScreenRegistry.h"
#include "asset/FScreenService.h"
#include "core/FApplication.h"
#include "core/FErrorMessage.h"
#include "image/FImage.h"
#include "image/FPictureBound.h"

FImageLoaderModule::FImageLoaderModule(int slot, Decode decode) : FAssetLoaderModule(slot), m_decode(decode)
{
}

void FImageLoaderModule::load(FAsset& asset)
{
    auto* image = dynamic_cast<FImage*>(&asset);
    if (image == nullptr) ZIBBO_FAIL(msgIllegalOperation, "asset (" << asset.id() << ") is an image");
    FInStream* stream = asset.waitSource();
    if (stream == nullptr) ZIBBO_FAIL(msgIllegalOperation, "source of asset (" << asset.id() << ") != NULL");
    // A screen file's picture counts towards what its folder's pictures take,
    // and what the pictures of the folders bound at once take, for as long
    // as the image holds its pixels.
    auto* screens = findService<FScreenService>(k_slotScreen);
    FPictureBound::Charge charge(screens != nullptr ? &screens->registry().pictureTally() : nullptr,
                                 image->folder(), image->id());
    m_decode(*stream, *image);
    if (image->pixels() != nullptr) image->keepCounted(charge.takeHold());
}

FAsset* FImageLoaderModule::newAsset()
{
    return engineNew<FImage>(k_memObject);
}
