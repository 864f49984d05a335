#pragma once

#include <string>

#include "platform/ui/widget.h"

namespace platform {

/// Makes a copy of `original` and everything under it as the last child of `parent`, named
/// `name` (the children keep their names): the kinds a template is built from (plain widgets,
/// panels, images and labels), each with its settings, its font and its active flag. A widget
/// of another kind (a button, a field, a list) is copied as a plain widget and logged, since
/// its handlers cannot be copied.
Widget& CopyWidget(const Widget& original, Widget& parent, const std::string& name);

}  // namespace platform
