#pragma once

// Shared by the window tests: pumping the event loop, and checking the modal dialogs that code
// under test shows. Include this instead of <wx/testing.h>.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/msgdlg.h>

class GTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

/// Reports unmet dialog expectations as test failures.
class GTestModalHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};

namespace mosavo::testing {

/// Runs events, CallAfter requests and idle handlers until `done` holds or `milliseconds` pass.
/// Gives whether `done` held.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);

/// Runs pending events for a moment.
void Pump(int milliseconds = 50);

/// What a message box showed.
struct SeenMessageBox {
    std::string caption;
    std::string message;
    long icon = 0;
    /// The window that the box stands over, if any.
    wxWindow* parent = nullptr;
};

/// Expects one message box, records what it showed and answers it with `answer`.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox> {
public:
    ExpectMessageBox(SeenMessageBox& seen, int answer = wxID_OK) : seen_(seen), answer_(answer) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        seen_.caption = dialog->GetCaption().utf8_string();
        seen_.message = dialog->GetMessage().utf8_string();
        seen_.icon = dialog->GetMessageDialogStyle() & wxICON_MASK;
        seen_.parent = dialog->GetParent();
        return answer_;
    }

private:
    SeenMessageBox& seen_;
    int answer_;
};

/// The modal dialogs that appeared although no test expected them (each was cancelled).
int UnexpectedDialogs();

}  // namespace mosavo::testing
