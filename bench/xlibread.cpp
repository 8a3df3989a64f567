// The peer of `quiventa-check FILE`: a single-threaded process that only
// reads the file with Xlib's XReadBitmapFileData (no display needed) and
// prints the size it read. Usage: quiventa_xlibread FILE
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    unsigned width = 0, height = 0;
    unsigned char *data = nullptr;
    int xHot = -1, yHot = -1;
    const int status = XReadBitmapFileData(argv[1], &width, &height, &data, &xHot, &yHot);
    if (status != BitmapSuccess) {
        std::fprintf(stderr, "%s: XReadBitmapFileData failed (%d)\n", argv[1], status);
        return 1;
    }
    std::printf("%u x %u\n", width, height);
    XFree(data);
    return 0;
}
