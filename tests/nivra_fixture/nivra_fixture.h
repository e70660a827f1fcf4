// A stand-in face library for tests: it answers from a fixture file instead of looking at the
// image, and tells the test what it was handed. Built in several variants (see CMakeLists.txt),
// each as libnivra.so or libnivra_avx.so in a folder of its own under nivra-fixture/ beside the
// test programs.
//
// The fixture file is named by NIVRA_FIXTURE_FACES; each line "face l t r b angle size x0 y0 ..."
// is one face in detection-image pixels. Detect returns all of them (without points when not
// asked for landmarks). FitLandmarks maps the first face's points from its box onto the
// request's box and sets the flag byte to 7; with NIVRA_FIXTURE_FIT=fail it scribbles on the
// request's point list and refuses.
#pragma once

#include <cstdint>

struct NIVRA_FIXTURE_CALLS {
    char variant[16];          // "plain", "avx", "fit-only"
    std::int32_t detectCalls;
    std::int32_t fitCalls;
    // The grey image of the last call.
    std::int32_t width, height, channels, bytesPerChannel, stride;
    std::uint8_t firstPixel;
    // The request of the last fit, as the library received it.
    std::int32_t left, top, right, bottom;
    double angle, size;
    std::uint8_t flag;
};

constexpr const char* NIVRA_FIXTURE_CALLS_EXPORT = "NivraFixtureCalls";
using NivraFixtureCallsFunction = void (*)(NIVRA_FIXTURE_CALLS* out);
// Forgets every call so far: a library stays loaded for the whole test program.
constexpr const char* NIVRA_FIXTURE_RESET_EXPORT = "NivraFixtureReset";
using NivraFixtureResetFunction = void (*)();
