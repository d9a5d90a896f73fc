#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/run_settings.h"
#include "text/caption.h"

namespace mosavo {

// The words that name the choices of the run's options, as the command line takes them and the
// settings file keeps them.

template <class Choice, std::size_t N>
using OptionWords = std::array<std::pair<std::string_view, Choice>, N>;

inline constexpr OptionWords<SheetFormat, 3> sheet_format_words = {
    {{"jpeg", SheetFormat::jpeg}, {"pdf", SheetFormat::pdf}, {"both", SheetFormat::both}}};
inline constexpr OptionWords<PhotographOrder, 3> photograph_order_words = {
    {{"name", PhotographOrder::name},
     {"natural", PhotographOrder::natural},
     {"date", PhotographOrder::date}}};
inline constexpr OptionWords<PhotographFormats, 2> photograph_formats_words = {
    {{"jpeg", PhotographFormats::jpeg}, {"all", PhotographFormats::all}}};
inline constexpr OptionWords<TileFit, 3> tile_fit_words = {
    {{"stretch", TileFit::stretch}, {"whole", TileFit::whole}, {"fill", TileFit::fill}}};
inline constexpr OptionWords<SheetLayout, 2> sheet_layout_words = {
    {{"grid", SheetLayout::grid}, {"justified", SheetLayout::justified}}};
inline constexpr OptionWords<CaptionPosition, 4> caption_position_words = {
    {{"bottom", CaptionPosition::bottom},
     {"bottom-left", CaptionPosition::bottom_left},
     {"top", CaptionPosition::top},
     {"top-left", CaptionPosition::top_left}}};
inline constexpr OptionWords<CaptionFit, 3> caption_fit_words = {
    {{"cut", CaptionFit::cut}, {"shrink", CaptionFit::shrink}, {"ellipsis", CaptionFit::ellipsis}}};

/// The choice a word names; nothing for a word that names none.
template <class Choice, std::size_t N>
std::optional<Choice> choice_named(const OptionWords<Choice, N>& words, std::string_view word) {
    for (const auto& [name, choice] : words)
        if (name == word) return choice;
    return std::nullopt;
}

/// The word of a choice.
template <class Choice, std::size_t N>
std::string_view word_of(const OptionWords<Choice, N>& words, Choice choice) {
    for (const auto& [name, named] : words)
        if (named == choice) return name;
    return words.front().first;
}

}  // namespace mosavo
