#pragma once
// Message boxes asked for by code below the UI. A request never blocks its
// caller: lower layers run on the I/O worker or under the send lock, where a
// modal box would stall the link. The application installs a sink that shows the
// program's own box on the UI thread; tests install a recorder.

#include <functional>
#include <string>

namespace plat {

// Message-box types (low four bits) and results.
constexpr unsigned MB_OK = 0;
constexpr unsigned MB_OKCANCEL = 1;
constexpr unsigned MB_YESNO = 4;
constexpr unsigned MB_QUIT = 6;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Box codes: 2000 prompt caption, closes after 2000 ms; 2001 warning caption,
// closes after 2001 ms; -2/-3 and -4/-5 the same captions in Chinese/English
// without a time-out.
constexpr int kCodePromptTimed = 2000;
constexpr int kCodeWarningTimed = 2001;

struct NoticeRequest {
    std::string text; // UTF-8
    unsigned type = MB_OK;
    int code = 0;
};

using NoticeSink = std::function<void(const NoticeRequest&)>;

// Installs the sink (empty: back to the default, which writes a trace line).
void setNoticeSink(NoticeSink sink);
// Hands the request to the sink and returns at once.
void requestNotice(const std::string& text, unsigned type = MB_OK, int code = kCodePromptTimed);

} // namespace plat
