#include "mainwindow/face_list_geometry.h"

#include <algorithm>

FACE_LIST_GEOMETRY FaceListGeometry(const CVCTRL::UI_METRICS* metrics)
{
    FACE_LIST_GEOMETRY g;
    const unsigned dpi = metrics->dpiX;
    g.thumbnail = CVCTRL::ScaleValue(72, dpi);
    g.border = CVCTRL::ScaleValue(1, dpi);
    g.cell = g.thumbnail + 2 * g.border;
    g.gap = metrics->gap;
    g.row = metrics->rowHeight;
    g.margin = metrics->margin;
    g.button = metrics->controlHeight;
    return g;
}

RECT FaceCellRect(const FACE_LIST_GEOMETRY& g, int index)
{
    const int top = index * (g.cell + g.gap);
    return RECT{0, top, g.cell, top + g.cell};
}

int FaceStripHeight(const FACE_LIST_GEOMETRY& g, int faceCount)
{
    return faceCount > 0 ? faceCount * (g.cell + g.gap) - g.gap : 0;
}

int FaceCellAt(const FACE_LIST_GEOMETRY& g, int faceCount, POINT point)
{
    for (int i = 0; i < faceCount; ++i) {
        const RECT r = FaceCellRect(g, i);
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return i;
    }
    return -1;
}

int FaceListPanelWidth(const FACE_LIST_GEOMETRY& g) { return g.cell + 2 * g.margin; }

int FaceListScrollUp(const FACE_LIST_GEOMETRY& g, int offset)
{
    if (offset >= 0)
        return offset;
    return offset + g.cell < 0 ? offset + g.cell : 0;
}

int FaceListScrollDown(const FACE_LIST_GEOMETRY& g, int offset, int stripHeight, int clientHeight)
{
    if (offset + stripHeight + g.row <= clientHeight - g.row)
        return offset;
    // The step is 2 px short of the thumbnail at every DPI.
    return std::max(offset - g.thumbnail + 2, clientHeight - stripHeight - 2 * g.row);
}

FACE_LIST_LAYOUT FaceListLayout(const FACE_LIST_GEOMETRY& g, int offset, int stripHeight, int clientHeight)
{
    const int contentBottom = offset + stripHeight + g.row;
    if (contentBottom < clientHeight - g.row && offset < 0)
        offset = std::min(0, offset + (clientHeight - g.row) - contentBottom);
    return {offset, offset < 0, offset + stripHeight + g.row > clientHeight - g.row};
}
