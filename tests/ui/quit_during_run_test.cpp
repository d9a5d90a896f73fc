// Quitting while a run writes its files: the process ends at once, and the run's files in the
// making go with it.

#include <filesystem>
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
    RunSettings run;
    run.sheet_format = SheetFormat::pdf;
    run.write_csv_index = true;
    store_sheet_options(window->config, run);
    window->form().input->ChangeValue(input);
    window->form().output->ChangeValue(output);
    window->form().width->ChangeValue("1000");
    testing::Click(window->form().startbutton);
    // The run goes only as far as its tiles are shown: it is still writing the PDF and the
    // index when the pumping stops.
    ASSERT_TRUE(testing::PumpUntil([&] { return hidden_names(output).size() == 2; }, 20000));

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
