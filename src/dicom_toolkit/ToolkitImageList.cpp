/*
 * Keeps a list of images addressed from 1; read and readData append one image each, and remove and
 * item check the index first, throwing SubscriptOutOfRange with the list's size.
 */
#include "dicom_toolkit/ToolkitImageList.h"

#include "core/StationError.h"

namespace station {

void ToolkitImageList::read(const QString& path)
{
    images_.append(ToolkitImage::readDicom(path));
}

void ToolkitImageList::readData(const QByteArray& data, const QString& name)
{
    images_.append(ToolkitImage::readDicomData(data, name));
}

void ToolkitImageList::checkIndex(int index) const
{
    // With 3 images only 1 to 3 pass; 0 and 4 throw.
    if (index < 1 || index > count())
        throw StationError(StationError::SubscriptOutOfRange,
                           QStringLiteral("Image %1 does not exist (the list holds %2)").arg(index).arg(count()));
}

void ToolkitImageList::remove(int index)
{
    checkIndex(index);
    // The 1-based index becomes the list's 0-based position.
    images_.removeAt(index - 1);
}

ToolkitImage ToolkitImageList::item(int index) const
{
    checkIndex(index);
    return images_.at(index - 1);
}

}  // namespace station
