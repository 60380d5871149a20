// A text too wide for its place, shortened in its middle: its start and its
// end kept around an ellipsis, so that names that differ only at their ends
// still look different.
#pragma once

#include <string>
#include <string_view>

#include "util/Callable.h"

// The text itself when fits(text); else the longest start + "…" + end that
// fits, the start one character longer when they differ; "…" alone when
// nothing more fits. A surrogate pair is never split.
std::u16string MiddleEllipsis(const std::u16string& text,
                              util::FunctionRef<bool(std::u16string_view)> fits);
