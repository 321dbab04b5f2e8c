#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the favorites pane, drawn in code: the tree's image list and the bookmark dialog's icon.
namespace qg::favorites {

enum TreeImage { EmptyCategoryImage = 0, CategoryWithLinksImage = 1, LinkImage = 2 };

QIcon treeImage(TreeImage image);

// The 32 x 32 picture at the top left of the bookmark dialog.
QPixmap bookmarkPicture();

}  // namespace qg::favorites
