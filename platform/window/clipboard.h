// The system clipboard's text, as the edits cut, copy and paste it: on an X display the
// CLIPBOARD selection, shared with every other program there (x11_clipboard.h); headless, a
// clipboard of the process alone, which tests fill and read. Texts are UTF-8. Any thread may
// call; reading may wait a moment for the program that holds the clipboard to answer.
#pragma once

#include <string>

namespace platform {

// Puts the text on the clipboard, in place of what it held; false when the display would not
// let the program hold it (or is lost).
bool SetClipboardText(const std::string& text);
// The clipboard's text; false (the text left alone) when it holds none, holds something that
// is no text, or its holder did not answer in time.
bool GetClipboardText(std::string& text);

} // namespace platform
