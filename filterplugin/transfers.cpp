// The host's buffers and the exchange blocks: what goes from the editor to the program
// before a run and what comes back after it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "filterplugin/filter_plugin.h"

namespace NS_PSFILTER {

using namespace filterhost;

namespace {

// A 16-bit rectangle field from a 32-bit value (the host's 16-bit forms cannot hold more).
std::int16_t Small(std::int32_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
}

// The UTF-16 text of a name handle: handle size / 2 characters, less a final zero; empty
// when the text is empty or starts with a zero.
std::u16string HandleText(const HandleProcs& procs, HostHandle handle)
{
    if (handle == nullptr || procs.getSize == nullptr)
        return {};
    const std::int32_t size = procs.getSize(handle);
    if (size < 2)
        return {};
    const void* bytes = procs.lockHandle(handle, false);
    if (bytes == nullptr)
        return {};
    std::u16string text = platform::ReadUtf16Text(static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size));
    procs.unlockHandle(handle);
    return text;
}

} // namespace

void FilterPlugin::SetRect(Rect16& small, Rect32* big, std::int32_t top, std::int32_t left, std::int32_t bottom,
                           std::int32_t right)
{
    small = {Small(top), Small(left), Small(bottom), Small(right)};
    if (big != nullptr)
        *big = {top, left, bottom, right};
}

std::int16_t FilterPlugin::ReleaseHostBuffers()
{
    FilterRecord& record = *filterRecord_;
    BigDocumentData* big = record.bigDocumentData;
    SetRect(record.inRect, big ? &big->inRect32 : nullptr, 0, 0, 0, 0);
    SetRect(record.outRect, big ? &big->outRect32 : nullptr, 0, 0, 0, 0);
    SetRect(record.maskRect, big ? &big->maskRect32 : nullptr, 0, 0, 0, 0);
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = static_cast<std::int16_t>(record.planes - 1);
    if (record.advanceState == nullptr)
        return kResultOk;
    return record.advanceState();
}

std::int16_t FilterPlugin::RequestInput(std::int32_t width, std::int32_t height, std::int32_t firstPlane,
                                        std::int32_t lastPlane)
{
    ReleaseHostBuffers();
    FilterRecord& record = *filterRecord_;
    SetRect(record.inRect, record.bigDocumentData ? &record.bigDocumentData->inRect32 : nullptr, 0, 0, height, width);
    record.inLoPlane = static_cast<std::int16_t>(firstPlane);
    record.inHiPlane = static_cast<std::int16_t>(lastPlane);
    if (record.advanceState == nullptr)
        return kErrorFetchData;
    const std::int16_t result = record.advanceState();
    if (result != kResultOk)
        return result;
    return record.inData != nullptr ? kResultOk : kErrorFetchData;
}

std::int16_t FilterPlugin::RequestMask()
{
    FilterRecord& record = *filterRecord_;
    if (!record.haveMask)
        return kResultOk;
    ReleaseHostBuffers();
    SetRect(record.maskRect, record.bigDocumentData ? &record.bigDocumentData->maskRect32 : nullptr, filterTop_,
            filterLeft_, filterBottom_, filterRight_);
    if (record.advanceState == nullptr)
        return kErrorFetchData;
    const std::int16_t result = record.advanceState();
    if (result != kResultOk)
        return result;
    return record.maskData != nullptr ? kResultOk : kErrorFetchData;
}

std::int16_t FilterPlugin::TransferNames()
{
    const PropertyProcs* properties = filterRecord_->propertyProcs;
    const HandleProcs* handles = filterRecord_->handleProcs;
    if (properties == nullptr || properties->getProperty == nullptr || handles == nullptr ||
        handles->lockHandle == nullptr || handles->unlockHandle == nullptr)
        return kResultOk;
    const FourCC host = MakeFourCC("8BIM");
    // Each name handle is the caller's: read, then disposed of.
    auto nameProperty = [&](FourCC key, std::int32_t index) {
        HostHandle handle = nullptr;
        std::intptr_t simple = 0;
        std::u16string text;
        if (properties->getProperty(host, key, index, &simple, &handle) == 0)
            text = HandleText(*handles, handle);
        if (handle != nullptr && handles->disposeHandle != nullptr)
            handles->disposeHandle(handle);
        return text;
    };
    const std::u16string document = nameProperty(MakeFourCC("unnm"), 0);
    if (!document.empty())
        docName_.CreateText(Name("doc"), document);

    std::intptr_t target = -1;
    HostHandle unused = nullptr;
    if (properties->getProperty(host, MakeFourCC("tgly"), 0, &target, &unused) == 0 && target >= 0 &&
        target <= INT32_MAX) {
        const std::u16string layer = nameProperty(MakeFourCC("lynu"), static_cast<std::int32_t>(target));
        if (!layer.empty())
            layerName_.CreateText(Name("layer"), layer);
    }
    if (unused != nullptr && handles->disposeHandle != nullptr)
        handles->disposeHandle(unused);
    return kResultOk;
}

std::int16_t FilterPlugin::TransferColorProfile()
{
    FilterRecord& record = *filterRecord_;
    const HandleProcs* procs = record.handleProcs;
    if (!record.canUseICCProfiles || record.iccProfileData == nullptr || record.iccProfileSize <= 0)
        return kResultOk;
    if (procs == nullptr || procs->lockHandle == nullptr || procs->unlockHandle == nullptr)
        return kErrorTransferAppData;
    // Never more than the handle holds, whatever size the record claims.
    if (procs->getSize != nullptr && procs->getSize(record.iccProfileData) < record.iccProfileSize)
        return kErrorTransferAppData;
    const void* bytes = procs->lockHandle(record.iccProfileData, false);
    if (bytes != nullptr &&
        colorProfile_.Create(Name("color_profile"), static_cast<std::uint32_t>(record.iccProfileSize)))
        std::memcpy(colorProfile_.Payload(), bytes, static_cast<std::size_t>(record.iccProfileSize));
    if (bytes != nullptr)
        procs->unlockHandle(record.iccProfileData);
    return colorProfile_.IsOpen() ? kResultOk : kErrorTransferAppData;
}

std::int16_t FilterPlugin::TransferImageIn()
{
    FilterRecord& record = *filterRecord_;
    const std::int16_t result = RequestInput(imageWidth_, imageHeight_, 0, planeCount_ - 1);
    if (result != kResultOk)
        return result;
    const std::int32_t inStride = record.inRowBytes;
    if (!imageIn_.Create(Name("img_in"), imageWidth_, imageHeight_, planeCount_, record.depth, inStride,
                         record.inData))
        return kErrorTransferAppData;
    ReleaseHostBuffers();
    if (planeCount_ == 3) {
        // The program reads colour pixels blue first.
        std::uint8_t* rows = imageIn_.Rows();
        const std::size_t stride = static_cast<std::size_t>(inStride);
        for (std::int32_t y = 0; y < imageHeight_; ++y) {
            std::uint8_t* row = rows + stride * static_cast<std::size_t>(y);
            if (record.depth == 16) {
                for (std::int32_t x = 0; x < imageWidth_; ++x) {
                    std::uint8_t* pixel = row + 6 * static_cast<std::size_t>(x);
                    std::swap(pixel[0], pixel[4]);
                    std::swap(pixel[1], pixel[5]);
                }
            } else {
                for (std::int32_t x = 0; x < imageWidth_; ++x)
                    std::swap(row[3 * static_cast<std::size_t>(x)], row[3 * static_cast<std::size_t>(x) + 2]);
            }
        }
    }
    return kResultOk;
}

std::int16_t FilterPlugin::TransferSelection()
{
    FilterRecord& record = *filterRecord_;
    const std::int16_t filterCase = record.filterCase;
    if (filterCase != kCaseFlatImageWithSelection && filterCase != kCaseEditableTransparencyWithSelection &&
        filterCase != kCaseProtectedTransparencyWithSelection)
        return kResultOk;
    const std::int64_t width = std::int64_t(filterRight_) - filterLeft_;
    const std::int64_t height = std::int64_t(filterBottom_) - filterTop_;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return kErrorTransferAppData;
    if (record.haveMask) {
        const std::int16_t result = RequestMask();
        if (result != kResultOk)
            return result;
        const bool made =
            maskSelection_.Create(Name("mask_selection"), filterLeft_, filterTop_, static_cast<std::int32_t>(width),
                                  static_cast<std::int32_t>(height), record.maskRowBytes, record.maskData);
        ReleaseHostBuffers();
        return made ? kResultOk : kErrorTransferAppData;
    }
    return maskSelection_.Create(Name("mask_selection"), filterLeft_, filterTop_, static_cast<std::int32_t>(width),
                                 static_cast<std::int32_t>(height), 0, nullptr)
               ? kResultOk
               : kErrorTransferAppData;
}

std::int16_t FilterPlugin::TransferHostData()
{
    FilterRecord& record = *filterRecord_;
    std::int16_t result = TransferImageIn();
    if (result == kResultOk) {
        const std::int16_t filterCase = record.filterCase;
        if (record.inTransparencyMask) {
            // The plane after the colour planes, over the whole image as requested.
            result = RequestInput(imageWidth_, imageHeight_, planeCount_, planeCount_);
            if (result == kResultOk &&
                !maskTransparency_.Create(Name("mask_transparency"), 0, 0, imageWidth_, imageHeight_,
                                          record.inRowBytes, record.inData))
                result = kErrorTransferAppData;
            ReleaseHostBuffers();
        } else if ((filterCase == kCaseFloatingSelection || filterCase == kCaseEditableTransparencyNoSelection ||
                    filterCase == kCaseProtectedTransparencyNoSelection) &&
                   record.haveMask) {
            result = RequestMask();
            if (result == kResultOk) {
                // The host's mask covers the filter rectangle only; the block covers the image.
                // The rows the host delivered go to their place, the rest stays 0, and no more
                // rows are read than the host delivered.
                const std::size_t width = static_cast<std::size_t>(imageWidth_);
                std::vector<std::uint8_t> rows(width * static_cast<std::size_t>(imageHeight_), 0);
                const std::int32_t left = std::clamp(filterLeft_, 0, imageWidth_);
                const std::int32_t top = std::clamp(filterTop_, 0, imageHeight_);
                const std::int32_t right = std::clamp(filterRight_, left, imageWidth_);
                const std::int32_t bottom = std::clamp(filterBottom_, top, imageHeight_);
                const auto* mask = static_cast<const std::uint8_t*>(record.maskData);
                for (std::int32_t y = top; y < bottom; ++y) {
                    const std::uint8_t* source = mask + std::size_t(record.maskRowBytes) * std::size_t(y - filterTop_) +
                                                 std::size_t(left - filterLeft_);
                    std::memcpy(rows.data() + width * std::size_t(y) + std::size_t(left), source,
                                std::size_t(right - left));
                }
                if (!maskTransparency_.Create(Name("mask_transparency"), 0, 0, imageWidth_, imageHeight_,
                                              imageWidth_, rows.data()))
                    result = kErrorTransferAppData;
            }
            ReleaseHostBuffers();
        }
    }
    if (result == kResultOk)
        result = TransferSelection();
    if (result != kResultOk) {
        imageIn_.Close();
        maskTransparency_.Close();
        maskSelection_.Close();
    }
    return result;
}

std::int16_t FilterPlugin::CreateImageOut()
{
    FilterRecord& record = *filterRecord_;
    ReleaseHostBuffers();
    SetRect(record.outRect, record.bigDocumentData ? &record.bigDocumentData->outRect32 : nullptr, 0, 0,
            imageHeight_, imageWidth_);
    record.outLoPlane = 0;
    record.outHiPlane = static_cast<std::int16_t>(planeCount_ - 1);
    if (record.advanceState == nullptr)
        return kErrorFetchData;
    const std::int16_t result = record.advanceState();
    if (result != kResultOk)
        return result;
    if (record.outData == nullptr)
        return kErrorFetchData;
    if (!imageOut_.Create(Name("img_out"), imageWidth_, imageHeight_, planeCount_, record.depth, record.outRowBytes,
                          record.outData))
        return kErrorTransferAppData;
    outStride_ = static_cast<std::uint32_t>(record.outRowBytes);
    return kResultOk;
}

bool CopyImageOutRows(const ExchangeImage& block, const ImageHeader& handedOver, void* outData)
{
    if (!block.IsOpen() || outData == nullptr)
        return false;
    // The program wrote into this block: every field it could have changed is read again and
    // must still describe exactly the block that was handed over.
    const std::uint32_t storedPayload = platform::ReadU32LE(block.Payload() - kSizeFieldBytes);
    const ImageHeader header = block.Header();
    if (storedPayload != block.PayloadSize() || !block.HeaderFits() || header.width != handedOver.width ||
        header.height != handedOver.height || header.channels != handedOver.channels ||
        header.bytesPerSample != handedOver.bytesPerSample || header.stride != handedOver.stride)
        return false;
    const std::uint64_t rowsBytes = std::uint64_t(header.height) * std::uint64_t(header.stride);
    if (rowsBytes + kImageHeaderBytes != block.PayloadSize())
        return false;
    const std::size_t rowBytes = std::size_t(header.width) * std::size_t(header.channels) * std::size_t(header.bytesPerSample);
    auto* target = static_cast<std::uint8_t*>(outData);
    const std::uint8_t* source = block.Rows();
    for (std::int32_t y = 0; y < header.height; ++y)
        std::memcpy(target + std::size_t(y) * std::size_t(header.stride), source + std::size_t(y) * std::size_t(header.stride),
                    rowBytes);
    return true;
}

std::int16_t FilterPlugin::CopyImageOutToHost()
{
    FilterRecord& record = *filterRecord_;
    if (!imageOut_.IsOpen() || record.outData == nullptr)
        return kErrorFetchData;
    const ImageHeader handedOver{imageWidth_, imageHeight_, planeCount_, record.depth / 8,
                                 static_cast<std::int32_t>(outStride_)};
    if (record.outRowBytes != handedOver.stride)
        return kErrorTransferAppData;
    return CopyImageOutRows(imageOut_, handedOver, record.outData) ? kResultOk : kErrorTransferAppData;
}

void FilterPlugin::CloseBlocks()
{
    docName_.Close();
    layerName_.Close();
    colorProfile_.Close();
    paramIn_.Close();
    maskSelection_.Close();
    maskTransparency_.Close();
    imageIn_.Close();
    imageOut_.Close();
}

} // namespace NS_PSFILTER
