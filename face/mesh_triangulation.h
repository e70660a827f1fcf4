// The constrained Delaunay triangulation of one outline of an area, copied into the healing
// mesh's own types. The only unit that sees the triangulation library.
#pragma once

#include <memory>
#include <vector>

#include "face/mesh_types.h"

namespace ImageProcess {

// Triangulates the polygon `outer` with its holes as constraints; a hole of one point is a
// free vertex. Every triangle the triangulation has is copied (neighbours, constrained edges),
// those inside the area marked interior: inside the outer polygon and outside every hole,
// told by how many outlines lie between a triangle and the unbounded outside. Vertices are
// the given points (a repeated position uses its first point). Null when the outlines cross
// each other, no triangle results, or memory runs out.
std::unique_ptr<MeshTriangulation> TriangulateOutline(std::vector<MeshPoint>& outer,
                                                      std::vector<std::vector<MeshPoint>>& holes);

} // namespace ImageProcess
