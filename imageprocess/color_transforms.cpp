#include "imageprocess/color_transforms.h"

#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace ImageProcess::ColorProfile {

namespace {

constexpr cmsUInt32Number kSlotFormats[SLOT_COUNT] = {
    TYPE_BGR_8, TYPE_BGR_16, TYPE_BGRA_8, TYPE_BGRA_16, TYPE_RGB_FLT, TYPE_RGBA_FLT,
};
constexpr int kSlotPixelBytes[SLOT_COUNT] = {3, 6, 4, 8, 12, 16};

bool SameKey(const TRANSFORM_ENTRY& a, const TRANSFORM_ENTRY& b)
{
    return a.source == b.source && a.destination == b.destination && a.proof == b.proof && a.intent == b.intent &&
           a.proofing == b.proofing && a.flags == b.flags;
}

void DeleteTransforms(TRANSFORM_ENTRY& entry)
{
    for (auto& transform : entry.transforms) {
        if (transform != nullptr)
            cmsDeleteTransform(transform);
        transform = nullptr;
    }
}

} // namespace

int TransformSlotFor(int bytesPerChannel, int channels)
{
    const int alpha = channels > 3 ? 1 : 0;
    switch (bytesPerChannel) {
    case 2:
        return SLOT_BGR_16 + 2 * alpha;
    case 4:
        return SLOT_RGB_FLOAT + alpha;
    default:
        return SLOT_BGR_8 + 2 * alpha;
    }
}

cmsUInt32Number TransformSlotFlags(int slot, std::int32_t flags)
{
    auto result = static_cast<cmsUInt32Number>(flags);
    if (slot == SLOT_BGR_16 || slot == SLOT_BGRA_16)
        result |= cmsFLAGS_NOOPTIMIZE;
    return result;
}

int TransformSlotPixelBytes(int slot) { return slot >= 0 && slot < SLOT_COUNT ? kSlotPixelBytes[slot] : 0; }

Transforms::~Transforms()
{
    for (TRANSFORM_ENTRY* entry : entries) {
        DeleteTransforms(*entry);
        delete entry;
    }
}

Transforms& Transforms::Instance()
{
    static Transforms cache;
    return cache;
}

std::size_t Transforms::EntryCount()
{
    life_lock hold(lock);
    return entries.size();
}

const TRANSFORM_ENTRY* Transforms::Get(const Profile& source, const Profile& destination, const Profile* proof)
{
    return Instance().Find(source, destination, proof, kTransformFlags);
}

const TRANSFORM_ENTRY* Transforms::Find(const Profile& source, const Profile& destination, const Profile* proof,
                                        std::int32_t flags)
{
    if (!source.IsValid() || !destination.IsValid() || (proof != nullptr && !proof->IsValid()) ||
        source.IsSame(destination))
        return nullptr;

    auto entry = std::make_unique<TRANSFORM_ENTRY>();
    entry->source = source.GetDescription();
    entry->destination = destination.GetDescription();
    entry->intent = INTENT_RELATIVE_COLORIMETRIC;
    entry->flags = flags;
    const bool withProof = proof != nullptr && !proof->IsSame(source) && !proof->IsSame(destination);
    if (withProof) {
        entry->proof = proof->GetDescription();
        entry->proofing = 1;
    }

    // Making an entry takes Little CMS a hundred milliseconds and more, so it is made outside
    // the lock: a thread that wants an entry already made, or another pair, does not wait for
    // it. Two threads asking for the same pair still get the same entry, and nobody finds an
    // entry before all its transforms exist.
    std::promise<const TRANSFORM_ENTRY*> promise;
    std::shared_ptr<Making> mine;
    std::shared_future<const TRANSFORM_ENTRY*> another;
    {
        life_lock hold(lock);
        for (TRANSFORM_ENTRY* existing : entries)
            if (SameKey(*existing, *entry))
                return existing;
        for (const std::shared_ptr<Making>& other : making)
            if (SameKey(*other->entry, *entry))
                another = other->made;
        if (!another.valid()) {
            mine = std::make_shared<Making>();
            mine->entry = std::move(entry);
            mine->made = promise.get_future().share();
            making.push_back(mine);
        }
    }
    if (another.valid())
        return another.get();

    TRANSFORM_ENTRY* made = nullptr;
    try {
        if (MakeTransforms(*mine->entry, source, destination, withProof ? proof : nullptr))
            made = mine->entry.get();
    } catch (...) {
    }
    {
        life_lock hold(lock);
        if (made != nullptr) {
            entries.push_back(made);
            mine->entry.release();
        }
        std::erase(making, mine);
    }
    promise.set_value(made);
    return made;
}

bool Transforms::MakeTransforms(TRANSFORM_ENTRY& entry, const Profile& source, const Profile& destination,
                                const Profile* proof)
{
    // Without the soft-proofing or gamut-check flags Little CMS makes a plain two-profile
    // transform even when it is handed a proof profile. Each layout's transform is made on a
    // thread of its own: most of the time goes into inverting tone curves, layout by layout.
    const auto make = [&](int slot) {
        const cmsUInt32Number format = kSlotFormats[slot];
        const cmsUInt32Number slotFlags = TransformSlotFlags(slot, entry.flags);
        entry.transforms[slot] =
            proof != nullptr ? cmsCreateProofingTransform(source.GetHandle(), format, destination.GetHandle(),
                                                          format, proof->GetHandle(), entry.intent,
                                                          INTENT_RELATIVE_COLORIMETRIC, slotFlags)
                             : cmsCreateTransform(source.GetHandle(), format, destination.GetHandle(), format,
                                                  entry.intent, slotFlags);
    };
    // Room for every helper first: a thread left running when the vector gives up would end
    // the process.
    std::vector<std::thread> helpers;
    helpers.reserve(SLOT_COUNT);
    for (int slot = 1; slot < SLOT_COUNT; ++slot) {
        try {
            helpers.emplace_back(make, slot);
        } catch (const std::system_error&) {
            make(slot);
        }
    }
    // The tables give what the plain two-profile transform with the usual flags gives (alpha
    // copied): proofs and other flags keep Little CMS.
    std::exception_ptr failure;
    try {
        if (proof == nullptr && entry.flags == kTransformFlags)
            entry.matrixShaper16 = MatrixShaperTransform::Create(source.GetHandle(), destination.GetHandle());
        make(0);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& helper : helpers)
        helper.join();
    if (failure) {
        DeleteTransforms(entry);
        entry.matrixShaper16.reset();
        std::rethrow_exception(failure);
    }
    for (cmsHTRANSFORM transform : entry.transforms)
        if (transform == nullptr) {
            DeleteTransforms(entry);
            entry.matrixShaper16.reset();
            return false;
        }
    return true;
}

bool Transforms::TransformRows(const TRANSFORM_ENTRY* entry, int slot, const void* source, void* destination,
                               std::uint32_t pixels, std::uint32_t rows, std::uint32_t stride)
{
    const int pixelBytes = TransformSlotPixelBytes(slot);
    if (source == nullptr || destination == nullptr || pixels == 0 || stride <= 2 || pixelBytes == 0)
        return false;
    const std::uint64_t rowBytes = std::uint64_t{pixels} * static_cast<std::uint64_t>(pixelBytes);
    // Rows closer together than a row's pixels would overlap.
    if (rows > 1 && stride < rowBytes)
        return false;
    if (rows == 0)
        return true;

    if (entry == nullptr) {
        // Only the row's pixels are copied: a row handed in from the middle of an image may
        // have less than a stride left before the buffer ends.
        auto* from = static_cast<const std::uint8_t*>(source);
        auto* to = static_cast<std::uint8_t*>(destination);
        for (std::uint32_t row = 0; row < rows; ++row)
            std::memmove(to + std::uint64_t{row} * stride, from + std::uint64_t{row} * stride, rowBytes);
        return true;
    }
    cmsHTRANSFORM transform = entry->transforms[slot];
    if (transform == nullptr)
        return false;
    if (entry->matrixShaper16 != nullptr && (slot == SLOT_BGR_16 || slot == SLOT_BGRA_16)) {
        const int channels = slot == SLOT_BGRA_16 ? 4 : 3;
        for (std::uint32_t row = 0; row < rows; ++row)
            entry->matrixShaper16->Run(
                reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(source) + std::uint64_t{row} * stride),
                reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(destination) + std::uint64_t{row} * stride),
                pixels, channels);
        return true;
    }
    cmsDoTransformLineStride(transform, source, destination, pixels, rows, stride, stride, 0, 0);
    return true;
}

} // namespace ImageProcess::ColorProfile
