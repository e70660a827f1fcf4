// The application's share of a filter run: the host's pixels in and the result out.
#include <algorithm>

#include "app/host_image.h"
#include "app/morvane_app.h"
#include "app/plugin_data.h"
#include "foundation/files.h"
#include "imageprocess/color_transforms.h"
#include "imageview/blemish_tool.h"
#include "uiframework/progress_record.h"

namespace ColorProfile = ImageProcess::ColorProfile;

bool CMVMorvaneApp::ImportHostImage(const NS_PSFILTER::ExchangeImage& block, std::uint32_t profileSize,
                                    const std::uint8_t* profile)
{
    m_hostProfile.Close();
    if (!profile || profileSize == 0 || !m_hostProfile.OpenFromMemory(profile, profileSize) ||
        !m_hostProfile.IsValid())
        m_hostProfile.Assign(ColorProfile::GetStandardProfile(0));
    return ImportHostImageBlock(m_stepImages[0], ColorProfile::CameraRGBProfile, block, m_hostProfile);
}

bool CMVMorvaneApp::ExportHostImage(NS_PSFILTER::ExchangeImage& block)
{
    const NS_PSFILTER::ImageHeader header = block.Header();
    if (!m_convertedOutput.New(m_outputImage.width, m_outputImage.height, header.channels, header.bytesPerSample))
        return false;
    const ColorProfile::TRANSFORM_ENTRY* transform =
        ColorProfile::Transforms::Get(ColorProfile::CameraRGBProfile, m_hostProfile, nullptr);
    if (!transform || !m_convertedOutput.ConvertColors(m_outputImage, 0, 0, transform, nullptr))
        return false;
    return block.WriteResult(m_hostInputCopy, m_outputImage, m_convertedOutput);
}

// Plug-in data -------------------------------------------------------------------------------

namespace {

// The document as the plug-in data files see it.
class DocumentPluginData : public PluginDataDocument {
public:
    explicit DocumentPluginData(CMVMorvaneApp& app) : m_app(app) {}

    std::int32_t FaceCount() const override
    {
        return std::min<std::int32_t>(m_app.m_faces.GetCount(), static_cast<std::int32_t>(m_app.m_faceData.size()));
    }
    const CFace& Face(std::int32_t index) const override { return *m_app.m_faces.GetAt(index); }
    PLUGIN_FACE_RECORD Record(std::int32_t index) const override
    {
        const CMVMorvaneApp::FACEDATA& data = *m_app.m_faceData[static_cast<std::size_t>(index)];
        PLUGIN_FACE_RECORD record;
        record.maskEdited = data.maskEdited != 0;
        if (const HISTORY_RECORD* current = data.makeoverHistory.Current())
            if (const auto* params = dynamic_cast<const ADJUST_PARAM_MAKEOVER*>(current->params.get()))
                record.makeover = params->values;
        if (const HISTORY_RECORD* current = data.reshapeHistory.Current())
            if (const auto* params = dynamic_cast<const ADJUST_PARAM_RESHAPE*>(current->params.get()))
                record.reshape = params->values;
        std::uint8_t block[CVCTRL::IMGWND_TOOL::kFacePointEditStateSize];
        CVCTRL::IMGWND_TOOL::WriteFacePointEditState(data.facePointTool.m_editState, block);
        for (std::size_t i = 0; i < record.facePointEditState.size(); ++i)
            record.facePointEditState[i] = platform::ReadI32LE(block + 4 * i);
        return record;
    }
    void AddFace(std::unique_ptr<CFace> face, const PLUGIN_FACE_RECORD& record) override
    {
        m_app.AddLoadedFace(std::move(face), record);
    }
    const CImageDataInfo& InputImage() const override { return *m_app.GetStepImage(0); }
    bool SaveBlemishState(std::vector<std::uint8_t>& out) const override
    {
        if (!m_app.m_blemishTool)
            return false;
        m_app.m_blemishTool->SaveState(out);
        return !out.empty();
    }
    void LoadBlemishState(const std::uint8_t* bytes, std::size_t length) override
    {
        if (m_app.m_blemishTool)
            m_app.m_blemishTool->LoadState(bytes, static_cast<std::uint32_t>(length));
    }
    void SetProgressPos(std::int32_t position, std::int32_t range) override { m_app.SetProgressPos(position, range); }

private:
    CMVMorvaneApp& m_app;
};

} // namespace

void CMVMorvaneApp::AddLoadedFace(std::unique_ptr<CFace> face, const PLUGIN_FACE_RECORD& record)
{
    CFace* added = face.get();
    m_faces.Add(added);
    if (m_faces.GetCount() == 0 || m_faces.GetAt(m_faces.GetCount() - 1) != added)
        return; // the array refused it and deleted it
    face.release();
    AddFaceRecord();
    m_faces.current = m_faces.GetCount() - 1;
    FACEDATA& data = *m_faceData.back();
    data.maskEdited = record.maskEdited ? 1 : 0;
    std::uint8_t block[CVCTRL::IMGWND_TOOL::kFacePointEditStateSize];
    for (std::size_t i = 0; i < record.facePointEditState.size(); ++i)
        platform::WriteI32LE(block + 4 * i, record.facePointEditState[i]);
    CVCTRL::IMGWND_TOOL::ReadFacePointEditState(block, sizeof block, data.facePointTool.m_editState);
    SetMakeoverValues(record.makeover, 0);
    SetReshapeValues(record.reshape, 0);
    PushHistory(3);
    PushHistory(4);
}

bool CMVMorvaneApp::SavePluginData()
{
    DocumentPluginData document(*this);
    ::SavePluginData(m_userDataFolder, document);
    return true;
}

bool CMVMorvaneApp::LoadPluginData()
{
    DocumentPluginData document(*this);
    return ::LoadPluginData(m_userDataFolder, document) > 0;
}

void CMVMorvaneApp::StartFilterDocument()
{
    const CImageDataInfo* photo = GetStepImage(0);
    const bool sameDocument = !m_hostDocName.empty() && m_hostDocName == m_lastHostDocName &&
                              photo->width == m_lastHostDocWidth && photo->height == m_lastHostDocHeight;
    if (sameDocument) {
        m_workThread.PostPluginData(0);
        CVCTRL::BeginProgress(m_faces.GetCount() + 1);
        m_workThread.PostAndWait(WM_WORK_BLEMISH, 0, nullptr, 500);
    } else {
        DeleteFolderContents(PluginDataFolder(m_userDataFolder), false);
        m_lastHostDocName = m_hostDocName;
        m_lastHostDocWidth = photo->width;
        m_lastHostDocHeight = photo->height;
    }
    if (m_faces.GetCount() == 0) {
        m_detections.clear();
        DetectFaces(m_faceScale, *photo, m_workingProfile, m_detections);
    }
    ShowMainWindow();
    GoToStep(m_faces.GetCount() > 0 || !m_detections.empty() ? 2 : 1);
    // The window comes up over the editor ready for keys: Return confirms, Escape cancels.
    if (const HWND main = GetMainHwnd())
        platform::SetFocus(main);
}
