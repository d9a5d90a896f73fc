// The desktop program in the user's language: its windows and the engine's texts in French under
// LANGUAGE=fr, its title as it always was.

#include <gtest/gtest.h>

#include <clocale>

#include <wx/menu.h>
#include <wx/translation.h>

#include "core/translation.h"
#include "main_window_fixture.h"
#include "ui/window_language.h"

namespace mosavo::testing {
namespace {

// The program's language for one test; English again afterwards, for the tests after it.
class LanguageFor {
public:
    explicit LanguageFor(const char* language)
        : all_("LC_ALL", ""),
          messages_("LC_MESSAGES", ""),
          lang_("LANG", "C.UTF-8"),
          language_("LANGUAGE", language) {
        start_window_translation();
    }
    ~LanguageFor() {
        wxTranslations::Set(nullptr);
        std::setlocale(LC_MESSAGES, "C");
    }

private:
    ScopedEnv all_, messages_, lang_, language_;
};

TEST_F(MainWindowTest, SpeaksTheLanguageOfLanguageAndKeepsItsTitle) {
    struct Case {
        const char* language;
        const char* start;
        const char* preferences;
    };
    const Case cases[] = {
        {"fr", "D\u00e9marrer", "&Pr\u00e9f\u00e9rences"},
        // A language without a catalogue is English, in the windows and the engine alike.
        {"xx", "Start", "&Preferences"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageFor language(c.language);
        MainWindow* window = Open();
        EXPECT_EQ(window->form().startbutton->GetLabel().utf8_string(), c.start);
        EXPECT_EQ(window->GetMenuBar()->GetMenuLabel(1).utf8_string(), c.preferences);
        EXPECT_EQ(window->GetTitle(), "Mosavo! v.79");
        // The engine's texts come from the same catalogue.
        EXPECT_EQ(tr("Start"), c.start);
    }
}

}  // namespace
}  // namespace mosavo::testing
