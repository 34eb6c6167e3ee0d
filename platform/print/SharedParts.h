#pragma once
// The parts that pages of one document repeat (a slip layout's frames,
// captions and logo on every slip of a run) moved into a shared form, so
// that a PDF stores them once and places them by reference on each page.
#include <memory>
#include <vector>

#include "platform/print/Page.h"

namespace print {

// The pages as they are to be drawn: a page that shares its repeated
// operations with at least one other page of the same size starts with one
// form holding them, followed by its own operations in their order. What a
// page shows never changes: an operation moves into the form only where
// drawing it first changes nothing. Ink (text, lines, outlines, bars) drawn
// over a filled shape, picture or form that stays would go under it, and a
// filled shape, picture or form would go under what stayed before it, so an
// operation whose box meets such a one stays as well.
std::vector<TPage> WithSharedParts(const std::vector<const TPage*>& pages);

// The same as a plan over the pages given, without copying them: for each
// page the form it starts with (none: the page is drawn as it is) and which
// of its operations stay on it.
struct TSharedParts {
    std::vector<std::shared_ptr<const TPage>> Form;
    std::vector<std::vector<bool>> Stays;
};
TSharedParts PlanSharedParts(const std::vector<const TPage*>& pages);

}  // namespace print
