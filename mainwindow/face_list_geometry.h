// The arithmetic of the face list on the left of the main window: the thumbnail cells by
// DPI, which cell a point falls in, the list's scroll steps and which arrow buttons show.
// Kept apart from the windows so each rule can be checked on its own.
#pragma once

#include "platform/system/point.h"
#include "platform/system/rect.h"
#include "uiframework/ui_metrics.h"

struct FACE_LIST_GEOMETRY {
    int thumbnail = 72; // the thumbnail's side
    int border = 1;     // the frame around it
    int cell = 74;      // thumbnail + 2 × border, square
    int gap = 4;        // between cells
    int row = 16;       // the list's arrow buttons' height
    int margin = 6;     // the panel's margin
    int button = 20;    // the panel's Add and Delete buttons' height
};

FACE_LIST_GEOMETRY FaceListGeometry(const CVCTRL::UI_METRICS* metrics);

// Cell i of the strip.
RECT FaceCellRect(const FACE_LIST_GEOMETRY& g, int index);
// The strip's height for the faces: zero without any.
int FaceStripHeight(const FACE_LIST_GEOMETRY& g, int faceCount);
// The face whose cell holds the point, or -1 for a gap or below the last cell.
int FaceCellAt(const FACE_LIST_GEOMETRY& g, int faceCount, POINT point);
// The panel's width: a cell and its margins.
int FaceListPanelWidth(const FACE_LIST_GEOMETRY& g);

// The list's scroll offset (never above 0) after the up arrow: one cell back, not past 0.
int FaceListScrollUp(const FACE_LIST_GEOMETRY& g, int offset);
// After the down arrow, for the strip's height and the list's client height: the thumbnail
// less 2 px further, until the strip's bottom meets the down button; unchanged when it does.
int FaceListScrollDown(const FACE_LIST_GEOMETRY& g, int offset, int stripHeight, int clientHeight);

struct FACE_LIST_LAYOUT {
    int offset;
    bool showUp;
    bool showDown;
};
// The list's layout: the offset pulled back so no space stays empty above the down button,
// and which arrow buttons show.
FACE_LIST_LAYOUT FaceListLayout(const FACE_LIST_GEOMETRY& g, int offset, int stripHeight, int clientHeight);
