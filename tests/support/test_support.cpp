#include "tests/support/test_support.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "platform/system/debug_output.h"

namespace testsupport {

std::filesystem::path SourceDir()
{
    if (const char* dir = std::getenv("MORVANE_SOURCE_DIR"))
        return dir;
    return std::filesystem::current_path();
}

std::filesystem::path PhotoFixture(const std::string& name)
{
    return SourceDir() / ".." / "shared" / "fixtures" / "photos" / name;
}

TempDir::TempDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("morvane-test-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

DebugCapture::DebugCapture()
{
    platform::SetDebugSink([this](std::string_view text) {
        std::lock_guard<std::mutex> hold(mutex_);
        lines_.emplace_back(text);
    });
}

DebugCapture::~DebugCapture() { platform::SetDebugSink({}); }

std::vector<std::string> DebugCapture::lines() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
}

std::string DebugCapture::text() const
{
    std::string all;
    for (const auto& line : lines())
        all += line;
    return all;
}

bool DebugCapture::contains(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }

} // namespace testsupport
