// The build's converter of the face models: face_model_converter <dlib landmark model>
// <flat landmark file> <detector file>. Says what went wrong and fails when a file cannot be made.
#include <cstdio>
#include <string>

#include "nivra/model_conversion.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: face_model_converter <dlib landmark model> <flat file> <detector file>\n");
        return 2;
    }
    std::string problem;
    if (!nivra::ConvertLandmarkModel(argv[1], argv[2], problem) || !nivra::WriteDetectorFile(argv[3], problem)) {
        std::fprintf(stderr, "face_model_converter: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
