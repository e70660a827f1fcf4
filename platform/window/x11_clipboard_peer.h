// A second client of the X display that stands in for another program's copy and paste in the
// display's tests: it holds the CLIPBOARD with a text, answering TARGETS, UTF8_STRING and
// STRING, and it reads the clipboard's text as another program would.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Takes the clipboard with the text (`held` is called once it holds it) and answers every
// request for it until another client takes the clipboard or the time limit passes. The number
// of requests answered with the text; -1 with the reason when the clipboard could not be taken
// or nobody took it over in time.
int OfferClipboardTextForTesting(const std::string& text, const std::function<void()>& held, std::string& error);
// The clipboard's text as UTF8_STRING; false with the reason when no client holds it or it
// gave no text within the time limit.
bool ReadClipboardTextForTesting(std::string& text, std::string& error);

} // namespace platform
