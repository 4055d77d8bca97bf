// Pictures of the tool buttons and menu items, and the program's icon. The desktop's
// icon theme is used where it has a picture; otherwise these are drawn here.
#pragma once

#include <QIcon>

namespace velmora {

enum class TToolPicture { Clear, Open, Save, Cut, Copy, Paste, ViewTree, Generate, AutoGenerate };

QIcon ToolIcon(TToolPicture Picture);
QIcon ApplicationIcon();

}  // namespace velmora
