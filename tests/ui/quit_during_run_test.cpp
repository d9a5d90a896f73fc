// Quitting while a run writes its files: the process ends at once, and the run's files in the
// making go with it.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "main_window_fixture.h"
#include "settings/sheet_options.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using testing::MainWindowTest;

std::vector<std::string> hidden_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename());
    return names;
}

TEST_F(MainWindowTest, QuitDuringARunLeavesNoHalfWrittenFile) {
    // In the fixture's folder, which outlives the run that the fixture ends.
    const std::string input = scratch / "in", output = scratch / "out";
    fs::create_directory(input);
    fs::create_directory(output);
    testing::make_jpeg(input + "/p00.jpg", 40, 30);
    for (int i = 1; i < 40; ++i)
        fs::copy_file(input + "/p00.jpg", input + "/p" + std::to_string(10 + i) + ".jpg");

    MainWindow* window = Open();
    window->run_environment.pause = [](double) {};
    window->run_environment.cache_folder.clear();
    // The run opens its first page and waits there, in the middle of its PDF and its index,
    // until the test lets it go on. The run may outlive the test's body: the gate is shared.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool opened = false;
        bool released = false;
        void release() {
            std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    window->run_environment.open_file = [gate](const std::string&) {
        std::unique_lock lock(gate->mutex);
        gate->opened = true;
        gate->changed.wait(lock, [&] { return gate->released; });
        return std::string();
    };
    // At the end the run's window goes first, so that the run, let go, ends at its next report
    // instead of finishing with a "Done!" box during the next test.
    struct Release {
        std::shared_ptr<Gate> gate;
        std::function<void()> close_run_window;
        ~Release() {
            close_run_window();
            gate->release();
        }
    } release_at_the_end{gate, [&window] {
                             if (wxFrame* run = window ? window->run_window() : nullptr)
                                 run->Destroy();
                         }};
    window->config.set(key::showpics, true);
    RunSettings run;
    run.sheet_format = SheetFormat::both;
    run.write_csv_index = true;
    store_sheet_options(window->config, run);
    window->form().input->ChangeValue(input);
    window->form().output->ChangeValue(output);
    window->form().width->ChangeValue("1000");
    testing::Click(window->form().startbutton);
    ASSERT_TRUE(testing::PumpUntil(
        [&] {
            std::lock_guard lock(gate->mutex);
            return gate->opened;
        },
        60000));
    ASSERT_EQ(hidden_names(output).size(), 2u);

    std::vector<std::string> left_at_the_end = {"not ended"};
    window->end_process = [&](int status) {
        exit_statuses.push_back(status);
        left_at_the_end = hidden_names(output);
    };
    wxCommandEvent quit(wxEVT_MENU, menu_id::quit);
    window->ProcessWindowEvent(quit);
    EXPECT_EQ(exit_statuses, std::vector<int>{1});
    EXPECT_EQ(left_at_the_end, std::vector<std::string>{});
}

}  // namespace
}  // namespace mosavo
