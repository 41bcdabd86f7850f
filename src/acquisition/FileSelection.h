#pragma once

#include <QString>
#include <QStringList>

namespace station {

// The files a file dialog returned: their folder and names, and whether
// several were chosen (MultiSelect). Kept by the window until the next file
// command.
struct FileSelection {
    QString folder;     // SelectedFolder without its trailing "/"
    QStringList names;  // file names in that folder, in the dialog's order
    bool multiSelect = false;

    // From the full paths a dialog returns; several files come from one folder.
    static FileSelection fromPaths(const QStringList& paths);
    bool isEmpty() const { return names.isEmpty(); }
    int count() const { return int(names.size()); }
    QString path(int index) const { return folder + QLatin1Char('/') + names.at(index); }
};

inline FileSelection FileSelection::fromPaths(const QStringList& paths)
{
    FileSelection selection;
    for (const QString& path : paths) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (selection.folder.isEmpty())
            selection.folder = slash > 0 ? path.left(slash) : slash == 0 ? QString() : QStringLiteral(".");
        selection.names << path.mid(slash + 1);
    }
    selection.multiSelect = selection.names.size() >= 2;
    return selection;
}

}  // namespace station
