// MorvaneCL: the console companion's entry. See cl_cmd_line.h for what a run does.
#include "console/cl_cmd_line.h"

int main(int argc, char** argv)
{
    try {
        CMVMorvaneCL commandLine;
        return commandLine.Run(argc, argv);
    } catch (...) {
        return 1;
    }
}
