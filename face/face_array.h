// The fitted faces of one photo, in the order they were added, with the index of the face the
// user works on; and the owning arrays the face code keeps its point lists in.
#pragma once

#include <cstdint>
#include <vector>

#include "face/face_model.h"
#include "foundation/aligned_array.h"
#include "platform/gfx/types.h"

class CFaceArray {
public:
    CFaceArray() = default;
    virtual ~CFaceArray();
    CFaceArray(const CFaceArray&) = delete;
    CFaceArray& operator=(const CFaceArray&) = delete;

    // Takes a fitted face that is not held yet; an unfitted face stays the caller's. In every
    // case the last face becomes current (-1 for an empty array).
    void Add(CFace* face);
    // Deletes every face, in index order; current becomes -1.
    void RemoveAll();

    std::int32_t GetCount() const { return static_cast<std::int32_t>(faces.size()); }
    CFace* GetAt(std::int32_t index) const { return faces[static_cast<std::size_t>(index)]; }

    std::vector<CFace*> faces; // owned
    std::int32_t current = -1;
};

// The eye refinement's lid samples: room for one record per sample number.
constexpr std::size_t EYE_SAMPLE_POINT_COUNT = 20;
class CEyeSamplePoints : public fast_array<CFace::EYE_SAMPLE_POINT, 1> {
public:
    CEyeSamplePoints() { resize(EYE_SAMPLE_POINT_COUNT); }
};

extern template class fast_array<platform::gfx::PointF, 1>;
extern template class fast_array<TPoint<double>, 1>;
extern template class fast_array<CFace::EYE_SAMPLE_POINT*, 1>;
extern template class fast_array<CFace::EYE_SAMPLE_POINT, 1>;
