#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/run_settings.h"

namespace mosavo {

/// The parts of `--help`, in the order it prints them.
enum class OptionSection { general, caption, print };

/// Where an option sits in the sheet options dialog: none, or one of its pages.
enum class DialogPage { none, paper, heading, caption, photographs };

/// The control of an option in the sheet options dialog.
enum class DialogControl {
    /// Made from the field: a check box for a switch, a spin control for a number, a list of the
    /// choices for a choice, a field for the rest.
    from_field,
    /// A list of the row's two labels for a switch: off, then on.
    list,
    /// A field with a list of the row's suggestions to pick from.
    field_with_suggestions,
};

/// An option whose field is one of a few choices, read and written through its words.
struct ChoiceField {
    /// The words in the order of the choices, as the command line takes them and the settings
    /// file keeps them.
    std::span<const std::string_view> words;
    /// The place of the field's choice among the words.
    std::size_t (*get)(const RunSettings& run);
    /// Sets the field to the choice at a place among the words.
    void (*set)(RunSettings& run, std::size_t place);
};

/// The field of `RunSettings` an option sets; monostate for options that set none (--jobs,
/// --quiet, --help, --version).
using OptionField =
    std::variant<std::monostate, bool RunSettings::*, std::int64_t RunSettings::*,
                 std::uint64_t RunSettings::*, std::optional<std::uint64_t> RunSettings::*,
                 double RunSettings::*, std::string RunSettings::*, ChoiceField>;

/// How the command line refuses a word that names none of an option's choices.
enum class WordRefusal {
    /// "option --order takes one of name, natural, date, not "x"", at once.
    one_of,
    /// "--format takes jpeg, pdf or both, not "x"", at once.
    takes,
    /// The row's refusal text, among the checks of the settings.
    check,
};

/// One option of the program: everything the command line, the settings file and the sheet
/// options dialog know of it.
struct OptionRow {
    /// The long flag without its dashes, such as "caption-size".
    std::string_view name{};
    /// The short flag, or 0 for none.
    char short_name = 0;
    /// Whether the option takes a value (its name in `--help`, such as N or PX, is in `help`).
    bool takes_value = false;
    /// The settings file's key; empty for an option that is not kept there, or that the form
    /// keeps under its own key.
    std::string_view key{};
    /// The lines `--help` prints for it, as printed; empty when an earlier row prints them.
    std::string_view help{};
    OptionSection section = OptionSection::general;
    OptionField field{};
    /// What a switch sets its field to; an option with a choice of one word sets it too.
    bool switch_value = true;
    /// Another field that a given value turns on as well (--caption turns the overlay on).
    bool RunSettings::*also_on = nullptr;
    /// For a text field that holds a length: the field of pixels that a whole number sets
    /// instead, clearing the length (-w 300 is pixels, -w 42mm a length).
    std::int64_t RunSettings::*pixels_field = nullptr;
    /// Whole numbers: the range the command line and the dialog take.
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    /// The words a single-word choice takes for a switch field (--index csv).
    std::span<const std::string_view> words{};
    /// Words offered for a value that takes other texts as well (the colour names, the papers):
    /// by the shell's completion, and by the dialog's list of a field with suggestions.
    std::span<const std::string_view> suggestions{};
    WordRefusal word_refusal = WordRefusal::one_of;
    /// What the command line says of a value it cannot read, where "{}" stands for the value;
    /// empty when the settings' own check tells.
    std::string_view refusal{};
    /// Whether a change of it changes the photographs of the dialog's picture of a sheet.
    bool redraws_tiles = false;
    DialogPage page = DialogPage::none;
    /// The dialog's label and note of a control built from the row.
    std::string_view label{};
    std::string_view note{};
    DialogControl control = DialogControl::from_field;
    /// What the dialog's list says for each of the option's words, in their order; for a switch
    /// shown as a list, off then on. Empty: the list shows the words.
    std::span<const std::string_view> labels{};
    /// The range of the dialog's spin control where it is not the command line's (`lowest` to
    /// `highest`), and the step of a decimal's; a step below 1 shows one decimal place.
    std::int64_t spin_lowest = 0;
    std::int64_t spin_highest = 0;
    double spin_step = 1;
};

/// Every option, in the order of `--help`.
std::span<const OptionRow> option_table();

/// The row of a long flag, or nullptr.
const OptionRow* option_row(std::string_view name);

/// The words of an option's value: the choices of its field or its own; empty for others.
std::span<const std::string_view> option_words(const OptionRow& row);

/// The option's value in `run` as text: a switch as 0 or 1, a choice as its word, a missing
/// seed as an empty text.
std::string option_text(const OptionRow& row, const RunSettings& run);

/// Reads a value as the command line gives it into the row's field. False, leaving `run` as
/// it was, for a value that does not read or lies outside the row's range.
bool read_option_text(const OptionRow& row, std::string_view text, RunSettings& run);

/// The usage text of `mosavo-cli --help`.
std::string option_help();

}  // namespace mosavo
