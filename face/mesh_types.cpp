#include "face/mesh_types.h"

namespace ImageProcess {

int MeshTriangle::EdgeIndex(const MeshPoint* a, const MeshPoint* b) const
{
    for (int i = 0; i < 3; ++i) {
        const MeshPoint* p = points[(i + 1) % 3];
        const MeshPoint* q = points[(i + 2) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return i;
    }
    return -1;
}

int MeshTriangle::NeighborIndex(const MeshTriangle* triangle) const
{
    for (int i = 0; i < 3; ++i)
        if (neighbors[i] == triangle)
            return i;
    return -1;
}

void MeshTriangle::MarkNeighbor(MeshTriangle& other)
{
    for (int i = 0; i < 3; ++i) {
        const int j = other.EdgeIndex(points[(i + 1) % 3], points[(i + 2) % 3]);
        if (j >= 0) {
            neighbors[i] = &other;
            other.neighbors[j] = this;
            return;
        }
    }
}

void MeshTriangle::Clear()
{
    for (MeshTriangle*& neighbor : neighbors) {
        if (neighbor != nullptr) {
            const int back = neighbor->NeighborIndex(this);
            if (back >= 0)
                neighbor->neighbors[back] = nullptr;
        }
        neighbor = nullptr;
    }
}

} // namespace ImageProcess
