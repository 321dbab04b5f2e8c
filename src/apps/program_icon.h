#pragma once

#include <QIcon>
#include <QString>

namespace qg::apps {

// The program's picture in every size compiled into it (":/quillgate/icons/<n>x<n>/<id>.png"), so that its
// windows carry it also where no icon theme is installed.
inline QIcon programIcon(const QString& id) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/quillgate/icons/%1x%1/%2.png").arg(size).arg(id), QSize(size, size));
    }
    return icon;
}

}  // namespace qg::apps
