// The batch's progress function, in the tile runner's (position, range) form. While a batch
// runs it shows the position of the current step in the batch's progress dialog; when no
// batch runs it does nothing. Image kernels that report to the batch (the half turns) reach
// it through ImageProcess::SetBatchProgressFunction, which the batch sets while it runs, so
// the image-processing library does not depend on the batch.
#pragma once

#include <cstdint>

namespace CVCTRL {

class CBatchProcessDlg {
public:
    // Range is taken as at least 1 and the position clamped to 0 .. range. Never fails.
    static void ReportItemProgress(std::int32_t position, std::int32_t range);
};

} // namespace CVCTRL
