// What the open document does when the program itself changes its file on disk (the photo
// browser turns it): its unsaved changes are asked about before the file changes, and it is
// read again from the changed file, so that a later Save never writes the picture as it was
// over the changed file without the user knowing.
#include <filesystem>
#include <utility>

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

bool NamesFile(const std::vector<std::string>& paths, const std::string& file)
{
    for (const std::string& path : paths)
        if (SameFile(path, file))
            return true;
    return false;
}

} // namespace

bool CMVMorvaneApp::OnFilesChanging(const std::vector<std::string>& paths)
{
    m_askedBeforeChange.clear();
    if (m_step == 0 || m_filterMode == kFilterRun || m_fileData.path.empty() || !NamesFile(paths, m_fileData.path))
        return true;
    // Yes saves over the file while it still is what the document was read from, as Save
    // would; a save that did not happen keeps everything as it is, as Cancel does.
    if (!AskToSaveChanges())
        return false;
    m_askedBeforeChange = m_fileData.path;
    return true;
}

void CMVMorvaneApp::OnFilesChanged(const std::vector<std::string>& paths, bool readAgain)
{
    // The answer before the change holds for this change only, and only for that document.
    const std::string asked = std::exchange(m_askedBeforeChange, std::string());
    if (m_step == 0 || m_filterMode == kFilterRun || m_fileData.path.empty())
        return;
    if (!NamesFile(paths, m_fileData.path))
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
    // Its changes were saved or let go before the file changed: no second question.
    if (!asked.empty() && asked == path)
        ReadImage(path, true);
    else
        OpenImage(path, true);
}
