/*
 * Loads one picture as a tile and draws its caption when the recipe holds a painter, turning every
 * exception into a failure recorded in the returned PreparedTile.
 */
#include "sheets/tile_preparation.h"

#include <new>

#include "sheets/image_layer.h"
#include "sheets/picture_error.h"

namespace mosavo {

PreparedTile prepare_tile(const std::string& path, const TileRecipe& recipe) {
    PreparedTile prepared;
    try {
        LoadedPicture picture =
            load_tile(path, recipe.picture_width, recipe.cell_height, recipe.any_proportions);
        prepared.ratio = picture.ratio;
        // A picture that comes back without a tile still reports its ratio, but gets no caption.
        if (picture.tile && recipe.captions)
            recipe.captions->draw(*picture.tile, path, recipe.picture_width, recipe.cell_height);
        prepared.tile = std::move(picture.tile);
    } catch (const PictureError& error) {
        prepared.failed = true;
        prepared.error_kind = error.kind();
        prepared.error_text = error.what();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler must stay before the generic
        // one for memory exhaustion to keep its own kind.
        prepared.failed = true;
        prepared.error_kind = "memory";
        prepared.error_text = "not enough memory for this picture";
    } catch (const std::exception& error) {
        prepared.failed = true;
        prepared.error_kind = "internal";
        prepared.error_text = error.what();
    }
    return prepared;
}

}  // namespace mosavo
