// The window tests run inside a real wx application under a virtual display, without wx's own
// main loop: the tests pump events themselves.

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "ui_test_support.h"

namespace mosavo::testing {

namespace {

int unexpected_dialogs = 0;

// A test that crashes prints where, so that a rare crash on another machine can be found from
// its log alone.
void print_where_it_crashed(int signal_number) {
    static const char heading[] = "\nCrashed; the stack, innermost first:\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, heading, sizeof heading - 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    raise(signal_number);
}

void print_crashes() {
    // The first backtrace() loads what it needs; in the handler it must not.
    void* frame;
    backtrace(&frame, 1);
    struct sigaction action {};
    action.sa_handler = print_where_it_crashed;
    action.sa_flags = SA_RESETHAND;
    for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal_number, &action, nullptr);
}

// A dialog that no test expected would otherwise wait for a click forever.
class SafetyNetHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        ++unexpected_dialogs;
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

class TestApp : public wxApp {
public:
    // Not wxApp::OnInit(): it would parse, and reject, the test runner's flags.
    bool OnInit() override {
        SetExitOnFrameDelete(false);
        wxInitAllImageHandlers();
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxSetAssertHandler([](const wxString& file, int line, const wxString& function,
                              const wxString& condition, const wxString& message) {
            ADD_FAILURE_AT(file.utf8_str(), line)
                << "wx assertion in " << function.utf8_string() << ": " << condition.utf8_string()
                << " " << message.utf8_string();
        });
        safety_net_.Register();
        return true;
    }

private:
    SafetyNetHook safety_net_;
};

bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > milliseconds) return false;
        wxYield();
        wxMilliSleep(1);
    }
    return true;
}

void Pump(int milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

int UnexpectedDialogs() {
    return unexpected_dialogs;
}

}  // namespace mosavo::testing

wxIMPLEMENT_APP_NO_MAIN(mosavo::testing::TestApp);

int main(int argc, char** argv) {
    mosavo::testing::print_crashes();
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) return 2;  // no display
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 3;
    }
    int status = RUN_ALL_TESTS();
    for (wxWindow* window : wxTopLevelWindows) window->Destroy();
    mosavo::testing::PumpUntil([] { return wxTopLevelWindows.empty(); }, 2000);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
