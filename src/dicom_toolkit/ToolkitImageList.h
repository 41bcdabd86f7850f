#pragma once

#include "dicom_toolkit/ToolkitImage.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace station {

// An ordered list of images, as the viewer and the strip hold them. Items are
// numbered from 1; item() hands out a handle to the image in the list.
class ToolkitImageList {
public:
    // Reads a DICOM file (with or without meta header) and appends its image.
    // The whole file is read at once, so the file may be moved or replaced
    // afterwards. Damaged, truncated or hostile files throw StationError
    // (53 when the file does not exist) and leave the list as it was.
    void read(const QString& path);
    void readData(const QByteArray& data, const QString& name = QStringLiteral("DICOM data"));
    void add(const ToolkitImage& image) { images_.append(image); }
    void remove(int index);
    ToolkitImage item(int index) const;
    int count() const { return int(images_.size()); }
    void clear() { images_.clear(); }

private:
    void checkIndex(int index) const;
    QList<ToolkitImage> images_;
};

}  // namespace station
