// Times the log display over a long run: one line per picture, each shown in its own idle pass
// (the worst case: the GUI keeps up with every line). Prints the time per line near the start
// and near the end of the log; they should be about the same however long the log grows.
//   mosavo_log_bench [LINES]   (needs a display; bench/run uses xvfb-run)

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include "ui/log_channel.h"

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int window = lines / 10 > 0 ? lines / 10 : 1;
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "log", wxDefaultPosition, wxSize(500, 500));
    frame->CreateStatusBar(2);
    auto* log = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxHSCROLL);
    frame->Show();
    wxYield();

    wxStopWatch total;
    double first_ms = 0, last_ms = 0;
    wxStopWatch slice;
    for (int i = 1; i <= lines; ++i) {
        if (i == 1 || i == lines - window + 1) slice.Start();
        mosavo::write(frame, "Processing IMG_" + std::to_string(100000 + i) + ".JPG (" +
                                 std::to_string(i) + " of " + std::to_string(lines) + ")");
        mosavo::drain_log(*log);
        wxYield();
        if (i == window) first_ms = slice.Time();
        if (i == lines) last_ms = slice.Time();
    }
    std::printf(
        "log display: %d lines in %.2f s; %.3f ms per line over the first %d, %.3f ms over "
        "the last %d\n",
        lines, total.Time() / 1000.0, first_ms / window, window, last_ms / window, window);
    frame->Destroy();
    wxYield();
    wxEntryCleanup();
    return 0;
}
