/*
 * Sorts a file by its first bytes; whatever matches neither picture signature, empty input
 * included, counts as XBM.
 */
#include "inputkind.h"

namespace quiventa {

InputKind inputKindOf(std::string_view bytes) {
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return InputKind::Png;
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6')
        return InputKind::Pnm;
    return InputKind::Xbm;
}

} // namespace quiventa
