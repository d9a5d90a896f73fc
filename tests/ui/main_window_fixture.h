#pragma once

// A main window on its own: a home folder with Desktop and Pictures, an empty program folder,
// an emptied log queue, and an end of the process that only records its status.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>

#include "support/test_support.h"
#include "ui/log_channel.h"
#include "ui/main_window.h"
#include "ui/program_folder.h"
#include "ui/progress_window.h"
#include "ui_test_support.h"

namespace mosavo::testing {

/// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

/// Clicks a button as the user would, without the mouse.
inline void Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

/// Everything the log queue holds, oldest first; the queue is empty afterwards.
inline std::vector<std::string> TakeQueued() {
    std::vector<std::string> items;
    while (std::optional<std::string> item = msgQueue().pop()) items.push_back(*item);
    return items;
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
        : home_env_("HOME", home.path()), config_env_("XDG_CONFIG_HOME", home / ".config") {
        std::filesystem::create_directory(desktop());
        std::filesystem::create_directory(pictures());
        old_program_folder_ = program_folder();
        set_program_folder(program.path());
        TakeQueued();
    }

    ~MainWindowTest() override {
        for (wxFrame* window : windows_) window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, 2000);
        // Cancelled runs end at their next report; none may outlive the folders it works in.
        EXPECT_TRUE(PumpUntil([] { return runner::running() == 0; }, 10000));
        set_program_folder(old_program_folder_);
        TakeQueued();
    }

    /// A new main window, shown, whose end of the process is recorded in `exit_statuses`.
    template <typename Window = MainWindow>
    Window* Open() {
        auto* window = new Window;
        window->end_process = [this](int status) { exit_statuses.push_back(status); };
        // Runs pause as in the program and open nothing.
        window->run_environment.open_file = nullptr;
        window->open_folder = [this](const std::string& folder) {
            opened_folders.push_back(folder);
            return true;
        };
        window->Show();
        windows_.push_back(window);
        return window;
    }

    std::string desktop() const { return home / "Desktop"; }
    std::string pictures() const { return home / "Pictures"; }
    std::string settings_file() const { return program / "configuration.ini"; }

    TempDir home;
    TempDir program;
    TempDir scratch;
    std::vector<int> exit_statuses;
    std::vector<std::string> opened_folders;

private:
    ScopedEnv home_env_;
    ScopedEnv config_env_;
    std::string old_program_folder_;
    std::vector<wxFrame*> windows_;
};

}  // namespace mosavo::testing
