/*
 * Scales each step's progress into its share of the whole work, and throws at a checkpoint once a
 * stop is requested.
 */
#include "workprogress.h"

namespace quiventa {

WorkProgress WorkProgress::part(double from, double to) const {
    WorkProgress piece = *this;
    // Parts nest: part(0.5, 1) of the range [0.2, 0.6] gives [0.4, 0.6].
    piece.from_ = from_ + (to_ - from_) * from;
    piece.to_ = from_ + (to_ - from_) * to;
    return piece;
}

void WorkProgress::checkpoint(std::uint64_t done, std::uint64_t total) const {
    if (stop_.stop_requested())
        throw WorkCancelled{};
    if (!report_)
        return;
    // A step of no units counts as finished; done past total is capped.
    const double fraction =
        total == 0 ? 1.0
                   : static_cast<double>(done > total ? total : done) / static_cast<double>(total);
    report_(from_ + (to_ - from_) * fraction);
}

const WorkProgress &WorkProgress::none() {
    static const WorkProgress unwatched;
    return unwatched;
}

} // namespace quiventa
