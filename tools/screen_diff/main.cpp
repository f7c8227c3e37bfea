// mf-screen-diff: compares a screenshot with its reference within the gallery's tolerance.
//   mf-screen-diff REFERENCE ACTUAL [--diff OUT.png]
// Exit 0 within the tolerance, 1 beyond it (the difference image is written to --diff), 2
// when a picture cannot be read.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "tools/screen_diff/screen_diff.h"

// Comparing, describing and drawing all use the one `tolerance`; its defaults come from
// ScreenTolerance and are shown in the help. The verdict goes to standard output, and failures to
// read or write a picture go to standard error.
int main(int argc, char** argv) {
    CLI::App app{"mf-screen-diff: a screenshot against its reference, within a tolerance",
                 "mf-screen-diff"};
    std::string reference_path;
    std::string actual_path;
    std::string diff_path;
    mf::ScreenTolerance tolerance;
    app.add_option("REFERENCE", reference_path, "the committed picture")->required();
    app.add_option("ACTUAL", actual_path, "the picture just taken")->required();
    app.add_option("--diff", diff_path, "where to write the difference image when they differ");
    app.add_option("--pixel", tolerance.pixel_threshold,
                   "a pixel changed: a channel moved by more than this, 0..255")
        ->check(CLI::Range(0, 255))
        ->capture_default_str();
    app.add_option("--image-share", tolerance.image_share, "share of pixels that may change")
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str();
    app.add_option("--block", tolerance.block, "side of a block in pixels")
        ->check(CLI::Range(1, 4096))
        ->capture_default_str();
    app.add_option("--block-share", tolerance.block_share,
                   "share of one block's pixels that may change")
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str();
    // On a parse error or a request for help this macro returns from main itself, with the exit
    // code CLI11 picks, so nothing below runs without both paths.
    CLI11_PARSE(app, argc, argv);

    mf::RgbImage reference;
    mf::RgbImage actual;
    std::string error;
    // The second picture is read only when the first succeeded, so `error` speaks of the first
    // failure.
    if (!mf::ReadPng(reference_path, reference, error) ||
        !mf::ReadPng(actual_path, actual, error)) {
        std::fprintf(stderr, "mf-screen-diff: %s\n", error.c_str());
        return 2;
    }
    const mf::ScreenDifference difference = mf::CompareScreens(reference, actual, tolerance);
    std::printf("%s: %s\n", actual_path.c_str(), mf::Describe(difference, tolerance).c_str());
    // Describe says only that the sizes differ, so the numbers are added here.
    if (!difference.same_size)
        std::printf("  reference %dx%d, actual %dx%d\n", reference.width, reference.height,
                    actual.width, actual.height);
    if (difference.within) return 0;
    // A difference image that cannot be written is reported but leaves the exit code at 1, the
    // result of the comparison. With different sizes the image is just a copy of the reference.
    if (!diff_path.empty()) {
        if (!mf::WritePng(diff_path, mf::DifferenceImage(reference, actual, tolerance, difference),
                          error)) {
            std::fprintf(stderr, "mf-screen-diff: %s\n", error.c_str());
        } else {
            std::printf("  difference image: %s\n", diff_path.c_str());
        }
    }
    return 1;
}
