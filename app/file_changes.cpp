// What the open document does when the program itself changes its file on disk (the photo
// browser turns it): it is read again from the file, so that a later Save never writes the
// picture as it was over the changed file without the user knowing.
#include <filesystem>

#include "app/morvane_app.h"

namespace {

// Whether both paths name one file: the same path once made absolute, or the same file.
bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::absolute(a, error).lexically_normal() == fs::absolute(b, error).lexically_normal())
        return true;
    return fs::equivalent(a, b, error);
}

} // namespace

void CMVMorvaneApp::OnFilesChanged(const std::vector<std::string>& paths, bool readAgain)
{
    if (m_step == 0 || m_filterMode == kFilterRun || m_fileData.path.empty())
        return;
    bool ours = false;
    for (const std::string& path : paths)
        ours = ours || SameFile(path, m_fileData.path);
    if (!ours)
        return;
    // From here on the file is not what the document was read from. The mark stays while the
    // document does (a Cancel of the question, or a failed read that leaves it); a new
    // document or a Save As to another file clears it with the record.
    m_fileData.holdsMore |= ImageFile::FILE_CHANGED_SINCE_READ;
    // A work that has not settled still holds the work thread the open would need; under a
    // dialog the document waits for the user's next Save.
    if (!readAgain)
        return;
    const std::string path = m_fileData.path;
    OpenImage(path, true);
}
