// The kinds of finding, one row each: the stable name that the JSON, the
// language server's codes and the tests use.
#include "core/check/checkreport.h"

#include <array>

namespace quiventa {
namespace {

// Pairs a kind with its name, so that the lookup doesn't depend on the enum's numeric values.
struct KindRow {
    Finding::Kind kind;
    const char *name;
};

// The order of the rows is free, since they are searched by kind. The array takes its size from
// the list, so a new kind without a row still compiles.
constexpr std::array kKinds = {
    KindRow{Finding::Kind::NoWidth, "no-width"},
    KindRow{Finding::Kind::WidthNotDeclared, "width-not-declared"},
    KindRow{Finding::Kind::DataSkipped, "data-skipped"},
    KindRow{Finding::Kind::ExtraLines, "extra-lines"},
    KindRow{Finding::Kind::MiddleDropped, "middle-dropped"},
    KindRow{Finding::Kind::OneCharacter, "one-character"},
    KindRow{Finding::Kind::CapitalXPrefix, "capital-x-prefix"},
    KindRow{Finding::Kind::TabPrefix, "tab-prefix"},
    KindRow{Finding::Kind::MissingComma, "missing-comma"},
    KindRow{Finding::Kind::NoDigits, "no-digits"},
    KindRow{Finding::Kind::RowCount, "row-count"},
    KindRow{Finding::Kind::BlackPadding, "black-padding"},
    KindRow{Finding::Kind::StandardRefuses, "standard-refuses"},
    KindRow{Finding::Kind::PixelsDiffer, "pixels-differ"},
    KindRow{Finding::Kind::NothingPainted, "nothing-painted"},
    KindRow{Finding::Kind::SpaceInEntry, "space-in-entry"},
    KindRow{Finding::Kind::ShortValues, "short-values"},
    KindRow{Finding::Kind::ExtraEntries, "extra-entries"},
    KindRow{Finding::Kind::TextAfterData, "text-after-data"},
    KindRow{Finding::Kind::Rewrite, "rewrite"},
};

} // namespace

// Walks the rows until the kind matches: OneCharacter gives "one-character". The result points to
// a string literal, so callers may keep it and must not free it.
const char *findingKindName(Finding::Kind kind) {
    for (const KindRow &row : kKinds)
        if (row.kind == kind)
            return row.name;
    // Reached for a kind that has no row; callers get a printable name, not null.
    return "unknown";
}

} // namespace quiventa
