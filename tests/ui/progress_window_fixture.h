#pragma once

// A main window ready to run over a small folder of pictures, and the means to hold its run at a
// pause and to act while the "Done!" box is up.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "main_window_fixture.h"

namespace mosavo::testing {

// Holds a run's worker at a pause, or at a page's opening, until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int waiting = 0;

    void pass() {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        --waiting;
    }
    void close() {
        std::lock_guard lock(mutex);
        open = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    bool someone_waiting() {
        std::lock_guard lock(mutex);
        return waiting > 0;
    }
};

// A message box expectation that does something while the box is up, then answers OK.
class WhileBoxIsUp : public wxExpectModalBase<wxMessageDialog, WhileBoxIsUp> {
public:
    /// `parent_after`, when given, receives the box's parent window as it is after the action.
    explicit WhileBoxIsUp(std::function<void()> action, wxWindow** parent_after = nullptr)
        : action_(std::move(action)), parent_after_(parent_after) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override {
        action_();
        if (parent_after_) *parent_after_ = box->GetParent();
        return wxID_OK;
    }

private:
    std::function<void()> action_;
    wxWindow** parent_after_;
};

class ProgressWindowTest : public MainWindowTest {
protected:
    ProgressWindowTest() {
        make_jpeg(pictures() + "/a.jpg", 400, 300);
        make_jpeg(pictures() + "/b.jpg", 300, 400);
        write_file(pictures() + "/c.jpg", "not a picture");
    }

    // A main window ready to start a run over the pictures folder into `out`, with pauses that
    // take no time except the two-second one, which waits at `gate`.
    MainWindow* OpenReady() {
        MainWindow* window = Open();
        window->form().input->ChangeValue(pictures());
        window->form().output->ChangeValue(out());
        window->run_environment.clock = [] { return 100.0; };
        window->run_environment.pause = [gate = gate](double seconds) {
            if (seconds == 2) gate->pass();
        };
        return window;
    }

    ProgressWindow* Start(MainWindow* window) {
        Click(window->form().startbutton);
        return dynamic_cast<ProgressWindow*>(window->run_window());
    }

    std::string out() const { return home / "sheets"; }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

}  // namespace mosavo::testing
