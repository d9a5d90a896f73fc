/*
 * Turns one photograph into its prepared tile. It chooses the size (the photograph's own entry in
 * the recipe, else the recipe's tile), decodes and resizes through load_tile, then captions the
 * tile when a painter is set. Every thrown error comes back as a failure value.
 */
#include "tiles/tile_preparation.h"

#include "photographs/photograph_format.h"
#include "tiles/tile_decode.h"

namespace mosavo {

std::optional<TileSize> own_tile_size(const TileRecipe& recipe, int number) {
    // Numbers count from 1: number 3 reads entry 2, and 0 or a number past the list takes the
    // recipe's tile.
    if (!recipe.own_sizes || number < 1 ||
        static_cast<std::size_t>(number) > recipe.own_sizes->size())
        return std::nullopt;
    const TileSize own = (*recipe.own_sizes)[static_cast<std::size_t>(number) - 1];
    // A 0 × 0 entry marks an unknown size and falls back to the recipe's tile.
    if (own.width <= 0 || own.height <= 0) return std::nullopt;
    return own;
}

PreparedTile prepare_tile(const std::string& path, const TileRecipe& recipe, int number,
                          const PhotographMarks* marks) {
    try {
        const bool raw = recipe.raw_previews && is_raw_file(path);
        const std::optional<TileSize> own = own_tile_size(recipe, number);
        const bool sized = own.has_value();
        const std::int64_t width = sized ? own->width : recipe.tile_width;
        const double height = sized ? static_cast<double>(own->height) : recipe.cell_height;
        // An own-size tile is always stretched upright and never skipped for its proportions.
        LoadedPhotograph picture =
            sized ? load_tile(path, width, height, true, TileFit::stretch, raw, recipe.cache, true)
                  : load_tile(path, width, height, recipe.include_odd_proportions, recipe.fit, raw,
                              recipe.cache);
        if (!picture.tile) return SkippedForShape{picture.proportions, picture.metadata};
        if (recipe.captions) {
            // The caption is laid out at the size the tile was loaded at, own or recipe.
            recipe.captions->draw(*picture.tile,
                                  CaptionSubject{path, &picture.metadata, number, {}, marks}, width,
                                  height);
        }
        return TileReady{std::move(*picture.tile), std::move(picture.metadata)};
    } catch (const std::exception&) {
        return current_failure();
    }
}

}  // namespace mosavo
