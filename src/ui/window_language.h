#pragma once

namespace mosavo {

/// Makes the desktop program speak the user's language: its windows through wx, the engine's log
/// lines through gettext, both from the one catalogue beside the program (../share/locale).
/// Call once wx has started; calling again follows a changed environment.
void start_window_translation();

}  // namespace mosavo
