// Inside the window layer only: the clipboard (clipboard.h) on an X display, its CLIPBOARD
// selection. The program holds it through a window of its own that is never shown: it
// answers other programs' requests for its text (TARGETS, UTF8_STRING, TEXT as UTF-8, STRING
// as Latin-1), and gives it up when another program takes the selection. When it does not
// hold it, it asks the holder for UTF8_STRING, else STRING, and waits kX11ClipboardWait for
// the answer, which the display's event thread hands over; of a longer answer than the
// program takes (kClipboardTextMost) it reads only that much and a little more.
//
// Left out: the incremental transfer (INCR) of texts larger than one request, both ways (the
// program offers no such text and takes none), and the handing over to a clipboard manager:
// what the program put on the clipboard goes with it when it ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

struct _XDisplay;
union _XEvent;

namespace platform {

constexpr auto kX11ClipboardWait = std::chrono::seconds(2);

// Runs the call with the display locked; false (the call not run) once the display is lost.
using X11Locked = std::function<bool(const std::function<void()>&)>;

class X11Clipboard {
public:
    // Makes its window; before the display's event thread runs.
    explicit X11Clipboard(_XDisplay* display);
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // The display's event thread, the display locked: true when the event was the
    // clipboard's (a request for its text, its loss, an answer it waits for).
    bool Handle(const _XEvent& event);
    // Takes the selection with the text.
    bool Write(const std::string& text, const X11Locked& locked);
    // The text of the selection's holder (the program itself or another).
    bool Read(std::string& text, const X11Locked& locked);

private:
    enum class Answer { Waiting, Text, Refused };
    void Reply(const _XEvent& request);
    void TakeAnswer(const _XEvent& notify);

    _XDisplay* display_;
    unsigned long window_ = 0;
    unsigned long clipboard_ = 0, targets_ = 0, utf8_ = 0, text_ = 0, property_ = 0;
    // The text offered while the selection is ours (display locked).
    std::optional<std::string> offered_;
    // One read at a time; its answer from the event thread.
    std::mutex reading_;
    std::mutex mutex_;
    std::condition_variable answered_;
    unsigned long asked_ = 0; // the target asked for, 0 when no read waits
    Answer answer_ = Answer::Waiting;
    std::string received_;
};

// UTF-8 and Latin-1 (the STRING form), each way; what Latin-1 cannot hold becomes "?".
std::string Latin1FromUtf8(const std::string& text);
std::string Utf8FromLatin1(const std::string& text);

} // namespace platform
