// Times a run started from the desktop program: the form filled in, Start pressed, until the
// "Done!" box shows, with the program's own pauses. Prints the time and the part of it that the
// pauses took, to set against mosavo-cli's run over the same folder.
//   mosavo_desktop_bench INPUT_DIR OUTPUT_DIR [CACHE_DIR]   (needs a display; bench/run uses
//   xvfb-run); the run takes its tiles from the cache in CACHE_DIR when one is named.

#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "core/image_library.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

namespace {

// Answers the "Done!" box at once, notes when it came and ends the event loop.
class DoneBox : public wxModalDialogHook {
public:
    DoneBox(const wxStopWatch& watch, wxEventLoopBase& loop) : watch_(watch), loop_(loop) {}

    bool shown = false;
    long at_ms = 0;
    std::string message;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            at_ms = watch_.Time();
            message = box->GetMessage().utf8_string();
            shown = true;
            wxTheApp->CallAfter([this] { loop_.Exit(); });
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    const wxStopWatch& watch_;
    wxEventLoopBase& loop_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mosavo_desktop_bench INPUT_DIR OUTPUT_DIR [CACHE_DIR]\n");
        return 2;
    }
    const std::string input = argv[1], output = argv[2];
    const std::string cache = argc == 4 ? argv[3] : "";
    mosavo::use_one_heap();  // as the desktop program does
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();

    auto* window = new mosavo::MainWindow;
    window->end_process = [](int) {};
    window->open_folder = [](const std::string&) { return true; };
    window->run_environment.open_file = nullptr;
    // Without a cache folder, decoding every photograph, as the command line's run that it is
    // set against; with one, from that cache.
    window->run_environment.cache_folder = cache;
    double paused = 0;
    auto pause = window->run_environment.pause;
    window->run_environment.pause = [&paused, pause](double seconds) {
        paused += seconds;
        pause(seconds);
    };
    window->form().input->ChangeValue(input);
    window->form().output->ChangeValue(output);
    window->Show();
    wxYield();

    // The program's own event loop, which sleeps until there is something to do.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxStopWatch watch;
    DoneBox done(watch, loop);
    done.Register();
    wxTheApp->CallAfter([window] {
        wxCommandEvent start(wxEVT_BUTTON, window->form().startbutton->GetId());
        start.SetEventObject(window->form().startbutton);
        window->form().startbutton->ProcessWindowEvent(start);
    });
    watch.Start();
    loop.Run();
    std::printf("desktop run: %.2f s from Start to the Done box, %.2f s of it pauses\n",
                done.at_ms / 1000.0, paused);
    std::fflush(stdout);
    done.Unregister();
    window->Destroy();
    wxYield();
    // The run's thread ends by itself after "Done!"; the process must not tear down the image
    // library and the tile cache under it.
    while (mosavo::runner::running() > 0) wxMilliSleep(1);
    wxEntryCleanup();
    return 0;
}
