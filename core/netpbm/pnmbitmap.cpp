#include "pnmbitmap.h"

#include <netpbm/pnm.h>

#include <csetjmp>
#include <cstdio>
#include <mutex>

namespace quiventa {
namespace {

std::mutex netpbmLock;
// The last message libnetpbm gave before it jumped back.
std::string netpbmMessage;

void keepMessage(const char *message) { netpbmMessage = message ? message : ""; }
void dropMessage(const char *) {}

// What has a destructor stays outside: libnetpbm leaves through longjmp
// on an error. Returns false on such an error, with `rowsRead` the rows
// read whole (-1 before the header is); the caller frees `row`.
bool readRows(std::FILE *file, Bitmap &bitmap, int maxWidth, int maxHeight, bool &tooLarge,
              int &cols, int &rows, int &rowsRead, xel *&row) {
    jmp_buf jump;
    if (setjmp(jump)) {
        pm_setjmpbuf(nullptr);
        return false;
    }
    pm_setjmpbuf(&jump);
    xelval maxval = 0;
    int format = 0;
    pnm_readpnminit(file, &cols, &rows, &maxval, &format);
    if (cols <= 0 || rows <= 0 || cols > maxWidth || rows > maxHeight) {
        tooLarge = true;
        pm_setjmpbuf(nullptr);
        return true;
    }
    // The bitmap grows with the rows read: a header that claims more rows
    // than the file holds fails where the data ends.
    bitmap = Bitmap(cols, 0);
    row = pnm_allocrow(static_cast<unsigned>(cols));
    const bool colour = PNM_FORMAT_TYPE(format) == PPM_TYPE;
    // luma < maxval / 2, in thousandths: 2 * luma < 1000 * maxval.
    const unsigned long long half = 1000ull * maxval;
    rowsRead = 0;
    for (int y = 0; y < rows; ++y) {
        pnm_readpnmrow(file, row, cols, maxval, format);
        bitmap.growTo(y + 1, rows);
        rowsRead = y + 1;
        for (int x = 0; x < cols; ++x) {
            const xel p = row[x];
            const unsigned long long luma =
                colour ? 299ull * PPM_GETR(p) + 587ull * PPM_GETG(p) + 114ull * PPM_GETB(p)
                       : 1000ull * PNM_GET1(p);
            if (2 * luma < half)
                bitmap.setBlack(x, y);
        }
    }
    pm_setjmpbuf(nullptr);
    return true;
}

} // namespace

std::optional<Bitmap> readPnmBitmap(std::string_view bytes, int maxWidth, int maxHeight,
                                    TemplateText &error) {
    const std::lock_guard lock(netpbmLock);
    static std::once_flag started;
    std::call_once(started, [] {
        pm_init("quiventa", 0);
        pm_setusermessagefn(dropMessage);
    });
    pm_setusererrormsgfn(keepMessage);
    netpbmMessage.clear();
    if (bytes.empty()) {
        error = {QUIVENTA_NOOP("FileMessage", "the picture file is empty")};
        return std::nullopt;
    }
    std::FILE *file = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "rb");
    if (!file) {
        error = {QUIVENTA_NOOP("FileMessage", "cannot hand the picture to libnetpbm")};
        return std::nullopt;
    }
    Bitmap bitmap;
    bool tooLarge = false;
    int cols = 0, rows = 0;
    int rowsRead = -1;
    xel *row = nullptr;
    bool read = false;
    try {
        read = readRows(file, bitmap, maxWidth, maxHeight, tooLarge, cols, rows, rowsRead, row);
    } catch (const std::bad_alloc &) {
        pm_setjmpbuf(nullptr);
        netpbmMessage = QUIVENTA_NOOP("FileMessage", "not enough memory");
    }
    if (row)
        pnm_freerow(row);
    std::fclose(file);
    if (!read) {
        // The picture's size and how far the reading came, where the header
        // was read; libnetpbm's words (or this reader's own) after a colon.
        error =
            netpbmMessage.empty()
                ? TemplateText{QUIVENTA_NOOP("FileMessage", "libnetpbm cannot read the picture{0}")}
                : TemplateText{
                      QUIVENTA_NOOP("FileMessage", "libnetpbm cannot read the picture{0}: {1}"),
                      {},
                      {{1, TemplateText{netpbmMessage}}}};
        if (rowsRead >= 0)
            error.textArgs.push_back(
                {0,
                 TemplateText{
                     QUIVENTA_NOOP("FileMessage", " of {0} x {1} pixels (after {2} of its rows)"),
                     {std::to_string(cols), std::to_string(rows), std::to_string(rowsRead)}}});
        return std::nullopt;
    }
    if (tooLarge) {
        if (cols <= 0 || rows <= 0)
            error = {QUIVENTA_NOOP("FileMessage", "the picture has no pixels")};
        else
            error = {QUIVENTA_NOOP("FileMessage",
                                   "the picture of {0} x {1} pixels is beyond the reach of the "
                                   "printing product's pen (at most {2} x {3})"),
                     {std::to_string(cols), std::to_string(rows), std::to_string(maxWidth),
                      std::to_string(maxHeight)}};
        return std::nullopt;
    }
    return bitmap;
}

} // namespace quiventa
