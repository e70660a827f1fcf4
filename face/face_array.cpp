#include "face/face_array.h"

#include <algorithm>

template class fast_array<platform::gfx::PointF, 1>;
template class fast_array<TPoint<double>, 1>;
template class fast_array<CFace::EYE_SAMPLE_POINT*, 1>;
template class fast_array<CFace::EYE_SAMPLE_POINT, 1>;

CFaceArray::~CFaceArray()
{
    RemoveAll();
    faces.shrink_to_fit();
}

void CFaceArray::Add(CFace* face)
{
    const bool held = std::find(faces.begin(), faces.end(), face) != faces.end();
    if (!held && face != nullptr && face->fitted)
        faces.push_back(face);
    current = static_cast<std::int32_t>(faces.size()) - 1;
}

void CFaceArray::RemoveAll()
{
    for (CFace*& face : faces) {
        delete face;
        face = nullptr;
    }
    faces.clear();
    current = -1;
}
