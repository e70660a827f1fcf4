// Facts about the machine that pixel work is sized by: how many logical processors the
// process may use, which vector instruction sets are usable, and how much memory is free.
// All functions may be called from any thread.
#pragma once

#include <cstdint>

namespace platform {

// Bits of the processor-feature mask. A bit is set only when the processor has the feature
// and, for the instruction sets that use the 256-bit registers (AVX, AVX2, FMA) or the 512-bit
// ones (AVX-512), the operating system also saves those registers across thread switches.
constexpr std::uint32_t kFeatureMMX = 0x1;
constexpr std::uint32_t kFeatureSSE = 0x2;
constexpr std::uint32_t kFeatureSSE2 = 0x4;
constexpr std::uint32_t kFeatureSSE3 = 0x8;
constexpr std::uint32_t kFeatureSSSE3 = 0x10;
constexpr std::uint32_t kFeatureSSE41 = 0x20;
constexpr std::uint32_t kFeatureSSE42 = 0x40;
constexpr std::uint32_t kFeatureAVX = 0x80;
constexpr std::uint32_t kFeatureAVX2 = 0x100;
constexpr std::uint32_t kFeatureFMA = 0x200;
constexpr std::uint32_t kFeatureAVX512F = 0x400;  // the AVX-512 foundation
constexpr std::uint32_t kFeatureAVX512BW = 0x800; // AVX-512's byte and 16-bit-word instructions
constexpr std::uint32_t kFeatureAVX512VL = 0x1000;   // AVX-512's forms on 128- and 256-bit registers
constexpr std::uint32_t kFeatureAVX512VNNI = 0x2000; // AVX-512's pair products summed into 32 bits

// Logical processors this process may run on (its affinity respected), at least 1.
int ProcessorCount();
// Test hook: pretend the machine has `count` processors; 0 or less restores the real count.
void SetProcessorCountForTesting(int count);

// The feature mask, read once from the processor and kept.
std::uint32_t ProcessorFeatures();
// Test hook: answer `mask` instead of the processor's own; nullptr restores it.
void SetProcessorFeaturesForTesting(const std::uint32_t* mask);
// Whether the feature mask holds every bit of `wanted`.
inline bool HasProcessorFeatures(std::uint32_t wanted) { return (ProcessorFeatures() & wanted) == wanted; }

// The raw cpuid part of the mask and the operating-system check, apart, so the combination
// can be tested on any machine. `osSavesYmm` is whether XCR0 has the SSE and AVX state bits,
// `osSavesZmm` whether it also has the three AVX-512 ones (mask registers, upper halves of
// zmm0-15, zmm16-31).
struct CpuidLeaves {
    std::uint32_t highestLeaf = 0;
    std::uint32_t leaf1Ecx = 0;
    std::uint32_t leaf1Edx = 0;
    std::uint32_t leaf7Ebx = 0;
    bool osSavesYmm = false;
    bool osSavesZmm = false;
    std::uint32_t leaf7Ecx = 0;
};
std::uint32_t FeatureMaskFromCpuid(const CpuidLeaves& leaves);

struct MemoryStatus {
    std::uint64_t availablePhysical = 0; // bytes of memory free for use without swapping
    std::uint64_t availableVirtual = 0;  // bytes of address space the process may still map
};
// False when the status cannot be read (the fields are then 0).
bool GetMemoryStatus(MemoryStatus& status);
// Test hook: answer `status` instead of the system's; nullptr restores it.
void SetMemoryStatusForTesting(const MemoryStatus* status);

} // namespace platform
