#pragma once

#include "Painter.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace artwork {

// Which files one picture becomes.
enum class Files {
    Retina, // Name@2x.png: the loader finds it for "Name.png"
    BothScales, // Name.png and Name@2x.png, for pictures also asked for by their @2x name
    JpegBothScales, // Name.jpg and Name@2x.jpg
};

// Every picture the app ships, with its size in points and how to draw it.
class ArtworkCatalog {
public:
    using Drawing = std::function<void(Painter&, Box)>;

    struct Entry {
        std::string name;
        double width = 0;
        double height = 0;
        Files files = Files::Retina;
        Drawing draw;
    };

    void add(std::string name, double width, double height, Drawing draw, Files files = Files::Retina);
    const std::vector<Entry>& entries() const { return _entries; }

    // Draws every entry into `folder`; returns the number of files that could not be written.
    int writeAll(const std::filesystem::path& folder) const;

private:
    std::vector<Entry> _entries;
};

// The pictures of each area of the app, one adder per area.
void addShellArtwork(ArtworkCatalog& catalog);
void addListArtwork(ArtworkCatalog& catalog);
void addContactsArtwork(ArtworkCatalog& catalog);
void addTrafficArtwork(ArtworkCatalog& catalog);
void addApnArtwork(ArtworkCatalog& catalog);
void addHelpArtwork(ArtworkCatalog& catalog);
void addIntroductionArtwork(ArtworkCatalog& catalog);

} // namespace artwork
