#include <wx/app.h>
#include <wx/frame.h>

class MosavoApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Mosavo");
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(MosavoApp);
