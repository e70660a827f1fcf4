// The application's share of a filter run: the host's pixels in and the result out.
#include "app/host_image.h"
#include "app/morvane_app.h"
#include "imageprocess/color_transforms.h"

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
