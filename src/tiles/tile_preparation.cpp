#include "tiles/tile_preparation.h"

#include "photographs/photograph_format.h"
#include "tiles/tile_decode.h"

namespace mosavo {

PreparedTile prepare_tile(const std::string& path, const TileRecipe& recipe, int number,
                          const PhotographMarks* marks) {
    try {
        LoadedPhotograph picture =
            load_tile(path, recipe.tile_width, recipe.cell_height, recipe.include_odd_proportions,
                      recipe.fit, recipe.raw_previews && is_raw_file(path), recipe.cache);
        if (!picture.tile) return SkippedForShape{picture.proportions, picture.metadata};
        if (recipe.captions) {
            recipe.captions->draw(*picture.tile,
                                  CaptionSubject{path, &picture.metadata, number, marks},
                                  recipe.tile_width, recipe.cell_height);
        }
        return TileReady{std::move(*picture.tile), std::move(picture.metadata)};
    } catch (const std::exception&) {
        return current_failure();
    }
}

}  // namespace mosavo
