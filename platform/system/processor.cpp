#include "platform/system/processor.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include <cpuid.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<int> g_processorOverride{0};

// A test's feature mask in the low 32 bits, and bit 32 set while there is one: read without a
// lock, since the kernels ask for the features row by row on every worker.
constexpr std::uint64_t kFeaturesOverridden = std::uint64_t{1} << 32;
std::atomic<std::uint64_t> g_featureOverride{0};

std::mutex g_overrideMutex;
std::optional<MemoryStatus> g_memoryOverride;

int SystemProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::uint32_t ReadProcessorFeatures()
{
    CpuidLeaves leaves;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0)
        return 0;
    leaves.highestLeaf = a;
    if (leaves.highestLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        leaves.leaf1Ecx = c;
        leaves.leaf1Edx = d;
        // XGETBV may only be executed when the system has set OSXSAVE.
        if (c & (1u << 27)) {
            unsigned lo = 0, hi = 0;
            __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
            leaves.osSavesYmm = (lo & 0x6u) == 0x6u;
            leaves.osSavesZmm = (lo & 0xE6u) == 0xE6u;
        }
    }
    if (leaves.highestLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        leaves.leaf7Ebx = b;
        leaves.leaf7Ecx = c;
    }
    return FeatureMaskFromCpuid(leaves);
}

// MemAvailable is the kernel's own estimate of what can be allocated without swapping.
std::optional<std::uint64_t> AvailablePhysicalMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            return value * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return std::nullopt;
}

// Without an address-space limit a 64-bit process has the 128 TiB of user address space.
std::uint64_t AvailableVirtualMemory()
{
    constexpr std::uint64_t kUserAddressSpace = std::uint64_t{1} << 47;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kUserAddressSpace)
        return static_cast<std::uint64_t>(limit.rlim_cur);
    return kUserAddressSpace;
}

} // namespace

int ProcessorCount()
{
    const int forced = g_processorOverride.load(std::memory_order_relaxed);
    if (forced > 0)
        return forced;
    static const int count = SystemProcessorCount();
    return count;
}

void SetProcessorCountForTesting(int count) { g_processorOverride.store(count > 0 ? count : 0); }

std::uint32_t FeatureMaskFromCpuid(const CpuidLeaves& leaves)
{
    constexpr std::uint32_t kAvx512Features = kFeatureAVX512F | kFeatureAVX512BW | kFeatureAVX512VL | kFeatureAVX512VNNI;
    std::uint32_t mask = 0;
    if (leaves.highestLeaf >= 1) {
        const std::uint32_t c = leaves.leaf1Ecx;
        const std::uint32_t d = leaves.leaf1Edx;
        if (d & (1u << 23)) mask |= kFeatureMMX;
        if (d & (1u << 25)) mask |= kFeatureSSE;
        if (d & (1u << 26)) mask |= kFeatureSSE2;
        if (c & (1u << 0)) mask |= kFeatureSSE3;
        if (c & (1u << 9)) mask |= kFeatureSSSE3;
        if (c & (1u << 19)) mask |= kFeatureSSE41;
        if (c & (1u << 20)) mask |= kFeatureSSE42;
        if (c & (1u << 28)) mask |= kFeatureAVX;
        if (c & (1u << 12)) mask |= kFeatureFMA;
    }
    if (leaves.highestLeaf >= 7 && (leaves.leaf7Ebx & (1u << 5)))
        mask |= kFeatureAVX2;
    if (leaves.highestLeaf >= 7 && (leaves.leaf7Ebx & (1u << 16)))
        mask |= kFeatureAVX512F;
    if (leaves.highestLeaf >= 7 && (leaves.leaf7Ebx & (1u << 30)))
        mask |= kFeatureAVX512BW;
    if (leaves.highestLeaf >= 7 && (leaves.leaf7Ebx & (1u << 31)))
        mask |= kFeatureAVX512VL;
    if (leaves.highestLeaf >= 7 && (leaves.leaf7Ecx & (1u << 11)))
        mask |= kFeatureAVX512VNNI;
    // The processor may have AVX while the system does not save the upper register halves
    // (OSXSAVE clear, or XCR0 without the AVX state): using them then corrupts other threads'
    // registers or faults, so the 256-bit instruction sets count as absent.
    const bool osxsave = (leaves.leaf1Ecx & (1u << 27)) != 0;
    if (!osxsave || !leaves.osSavesYmm)
        mask &= ~(kFeatureAVX | kFeatureAVX2 | kFeatureFMA | kAvx512Features);
    // Likewise the 512-bit registers.
    if (!osxsave || !leaves.osSavesZmm)
        mask &= ~kAvx512Features;
    return mask;
}

std::uint32_t ProcessorFeatures()
{
    const std::uint64_t overridden = g_featureOverride.load(std::memory_order_acquire);
    if (overridden & kFeaturesOverridden)
        return static_cast<std::uint32_t>(overridden);
    static const std::uint32_t mask = ReadProcessorFeatures();
    return mask;
}

void SetProcessorFeaturesForTesting(const std::uint32_t* mask)
{
    g_featureOverride.store(mask ? kFeaturesOverridden | *mask : 0, std::memory_order_release);
}

bool GetMemoryStatus(MemoryStatus& status)
{
    {
        std::lock_guard<std::mutex> hold(g_overrideMutex);
        if (g_memoryOverride) {
            status = *g_memoryOverride;
            return true;
        }
    }
    status = MemoryStatus{};
    const auto physical = AvailablePhysicalMemory();
    if (!physical)
        return false;
    status.availablePhysical = *physical;
    status.availableVirtual = AvailableVirtualMemory();
    return true;
}

void SetMemoryStatusForTesting(const MemoryStatus* status)
{
    std::lock_guard<std::mutex> hold(g_overrideMutex);
    g_memoryOverride = status ? std::optional<MemoryStatus>(*status) : std::nullopt;
}

} // namespace platform
