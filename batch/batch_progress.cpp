#include "batch/batch_progress.h"

namespace CVCTRL {

void CBatchProcessDlg::ReportItemProgress(std::int32_t, std::int32_t)
{
    // No batch can run yet: there is no progress dialog to show the position in.
}

} // namespace CVCTRL
