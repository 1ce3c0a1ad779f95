// veltrane-artwork: draws the app's pictures into a resource folder.
//   veltrane-artwork OUTPUT_FOLDER
// Output is the same bytes on every run, so regenerating only shows up in git when a drawing changed.
#include "ArtworkCatalog.h"

#include <fontconfig/fontconfig.h>
#include <iostream>
#include <pango/pangocairo.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: veltrane-artwork OUTPUT_FOLDER\n";
        return 2;
    }
    artwork::ArtworkCatalog catalog;
    artwork::addShellArtwork(catalog);
    artwork::addListArtwork(catalog);
    artwork::addContactsArtwork(catalog);
    artwork::addTrafficArtwork(catalog);
    artwork::addApnArtwork(catalog);
    artwork::addHelpArtwork(catalog);
    artwork::addIntroductionArtwork(catalog);

    int failures = catalog.writeAll(argv[1]);
    // Drop the font caches so that a leak checker sees only what the pictures themselves kept.
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
    std::cout << catalog.entries().size() << " pictures, " << failures << " failures\n";
    return failures == 0 ? 0 : 1;
}
