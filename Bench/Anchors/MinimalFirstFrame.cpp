// The start bench's anchor: a program of our own that loads the libraries the app loads, draws one
// line into a picture of the app's first frame's size and writes it out as a PNG.
#include <cairo.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    int width = std::atoi(argv[2]);
    int height = std::atoi(argv[3]);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_move_to(context, 0, height / 2.0);
    cairo_line_to(context, width, height / 2.0);
    cairo_stroke(context);
    cairo_destroy(context);
    cairo_status_t written = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    return written == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
