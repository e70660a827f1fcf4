// Faces for the window checks that show face thumbnails: each a fitted face whose box, the
// part of the photo its thumbnail is cut from, is given; they join the application's faces
// with a record each. Also where the face list draws a thumbnail's frame on the screen.
#pragma once

#include <initializer_list>
#include <memory>

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "imagefile/photo_reader.h"
#include "imageprocess/color_profile.h"
#include "mainwindow/face_list.h"
#include "mainwindow/face_list_geometry.h"
#include "platform/window/window.h"

// Adds nothing when the photo cannot be read. `current` becomes the current face.
inline void AddFacesCutFrom(CMVMorvaneApp& app, const char* photoPath, std::initializer_list<RECT> boxes, int current)
{
    ImageProcess::ColorProfile::Initialize();
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo photo;
    if (ImageFile::LoadImageFile(data, photo, photoPath, 1, nullptr) != 0)
        return;
    for (const RECT& box : boxes) {
        auto* face = new CFace;
        face->fitted = 1;
        for (int k = 0; k < FRONTAL_SLOT_COUNT; ++k)
            face->frontalPoints[k] = {std::int32_t(box.left + (k * 37) % (box.right - box.left)),
                                      std::int32_t(box.top + (k * 53) % (box.bottom - box.top))};
        face->frontalPoints[0] = {std::int32_t(box.left), std::int32_t(box.top)};
        face->frontalPoints[1] = {std::int32_t(box.right), std::int32_t(box.bottom)};
        face->GenerateThumbnail(photo);
        app.m_faces.faces.push_back(face);
        app.m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
    }
    app.m_faces.current = current;
}

// A pixel of the top edge of the frame round the face list's thumbnail `index`, on the screen.
inline POINT FaceFrameOnScreen(CLeftPanel& faceList, int index)
{
    const FACE_LIST_GEOMETRY g = FaceListGeometry(faceList.GetMetrics());
    const RECT cell = FaceCellRect(g, index);
    POINT frame{cell.left + g.cell / 2, cell.top};
    platform::ClientToScreen(faceList.m_list.m_thumbs.m_hWnd, frame);
    return frame;
}
