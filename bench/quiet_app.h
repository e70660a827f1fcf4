// The application as the benchmarks that start the program make it: no box is shown, every
// question gets the answer the benchmark chose, and the last text is kept for its report.
#pragma once

#include <string>

#include "app/morvane_app.h"

class QuietApp : public CMVMorvaneApp {
public:
    explicit QuietApp(int answer = CVCTRL::kIdOk) : answer(answer) {}
    int ShowMessage(const std::string& text, UINT) override
    {
        problem = text;
        return answer;
    }
    std::string problem;

private:
    int answer;
};
