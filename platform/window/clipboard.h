// The system clipboard's text, as the edits cut, copy and paste it: on an X display the
// CLIPBOARD selection, shared with every other program there (x11_clipboard.h); headless, a
// clipboard of the process alone, which tests fill and read. Texts are UTF-8. Any thread may
// call; reading may wait a moment for the program that holds the clipboard to answer.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Puts the text on the clipboard, in place of what it held; false when the display would not
// let the program hold it (or is lost).
bool SetClipboardText(const std::string& text);
// The most of a clipboard's text the program takes in, in bytes: another program may offer
// a text of any length.
constexpr std::size_t kClipboardTextMost = 1024 * 1024;

// The clipboard's text; false (the text left alone) when it holds none, holds something that
// is no text, or its holder did not answer in time. A longer text than kClipboardTextMost
// comes cut before the character that crosses that length, and `cut` (when given) says so.
// The text comes as its holder gave it: it may not be valid UTF-8.
bool GetClipboardText(std::string& text, bool* cut = nullptr);

} // namespace platform
