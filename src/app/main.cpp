// The desktop program's entry: find the program's folder, start the log, show the main window.

#include <wx/app.h>
#include <wx/image.h>

#include "core/image_library.h"
#include "ui/log_channel.h"
#include "ui/main_window.h"
#include "ui/program_folder.h"
#include "ui/window_language.h"

namespace mosavo {

class MosavoApp : public wxApp {
public:
    // Not wxApp::OnInit(): the program takes no command-line options.
    bool OnInit() override {
        // The window icon is an ICO file and run windows show JPEG tiles.
        wxInitAllImageHandlers();
        start_window_translation();
        auto* window = new MainWindow;
        window->Show();
        return true;
    }
};

}  // namespace mosavo

wxIMPLEMENT_APP_NO_MAIN(mosavo::MosavoApp);

int main(int argc, char** argv) {
    mosavo::use_one_heap();
    mosavo::set_program_folder_from(argc > 0 ? argv[0] : "");
    mosavo::msgQueue();
    mosavo::output();
    return wxEntry(argc, argv);
}
