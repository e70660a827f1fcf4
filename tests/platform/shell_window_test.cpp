// Files dropped from the desktop: which window takes them, and which files a URI list names.
#include <unistd.h>

#include "platform/window/shell_window.h"
#include "window_test_support.h"

namespace {

using namespace windowtest;

class ShellWindow : public WindowTest {};

TEST_F(ShellWindow, DropsGoToTheNearestWindowThatTakesFiles)
{
    HWND top = Top({100, 100, 300, 300});
    HWND panel = Child(top, {0, 0, 100, 100});
    Child(panel, {10, 10, 50, 50}); // the window at (120, 120): it takes no files
    EXPECT_EQ(platform::DropTargetAt({120, 120}), 0u);
    platform::DragAcceptFiles(top, true);
    EXPECT_EQ(platform::DropTargetAt({120, 120}), top);
    platform::DragAcceptFiles(panel, true);
    EXPECT_EQ(platform::DropTargetAt({120, 120}), panel);
    EXPECT_EQ(platform::DropTargetAt({250, 250}), top);
    EXPECT_EQ(platform::DropTargetAt({50, 50}), 0u); // no window there
}

TEST_F(ShellWindow, OnlyLocalFilesOfAUriListAreTaken)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const struct {
        std::string list;
        std::vector<std::string> paths;
    } cases[] = {
        {"file:///tmp/a%20b.jpg\r\nfile:///tmp/c.png\r\n", {"/tmp/a b.jpg", "/tmp/c.png"}},
        {"# comment\nfile://localhost/x/y.tif", {"/x/y.tif"}},
        {"file://" + std::string(host) + "/home/p.jpg\r\n", {"/home/p.jpg"}},
        {"file://elsewhere/home/p.jpg\r\nhttp://example.com/q.jpg\r\n", {}},
        {"file:/tmp/short.jpg", {"/tmp/short.jpg"}},
        {"file:///tmp/bad%2\r\nfile:///tmp/nul%00.jpg\r\nfile:///tmp/%C3%A9.jpg", {"/tmp/\xC3\xA9.jpg"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::PathsFromUriList(c.list), c.paths) << c.list;
}

} // namespace
