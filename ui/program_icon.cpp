#include "ui/program_icon.h"

#include <QFile>

namespace ui {

QIcon programIcon() {
    QIcon icon;
    for (const char* path : {":/icons/veltrano-16.png", ":/icons/veltrano-32.png"}) {
        const QString file = QString::fromLatin1(path);
        if (QFile::exists(file)) icon.addFile(file);
    }
    return icon;
}

}  // namespace ui
