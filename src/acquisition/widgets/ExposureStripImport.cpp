#include "acquisition/widgets/ExposureStrip.h"

#include "core/ErrorGuard.h"
#include "dicom_toolkit/ToolkitImage.h"
#include "dicom_toolkit/ToolkitImageList.h"

namespace station {

void ExposureStrip::AddImportedThumbnail(const QString& storedPath)
{
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm ImportDicom"));
    ToolkitImageList list;
    guard.step([&] { list.read(storedPath); });
    if (list.count() == 0)
        return;
    ctx_.debug(QStringLiteral("Creating preview image"));

    // The last entry, when it was removed, is taken over in its place.
    const int count = layout_.count();
    const bool reuse = count >= 2 && !layout_.entry(count - 1).visible;
    const int index = reuse ? count - 1 : count;
    layout_.ensure(index);
    ensureWidgets(index);
    StripLayout::Entry& entry = layout_.entry(index);

    // Computed before the entry shows again: a reused one goes under the last visible entry.
    const int above = reuse ? layout_.lastVisible() : index - 1;
    guard.step([&] { showThumbnailPicture(index, list.item(1)); });
    entry.path = storedPath;
    // A reused entry is placed as a new one: the panel grows for it, so it can be scrolled to.
    guard.step([&] { layout_.place(index, above); });

    guard.step([&] {
        // An original shows only its marker; other images show their body part.
        const ToolkitImage image = list.item(1);
        const bool original = image.hasAttribute(0x0019, 0x0024)
                              && image.attribute(0x0019, 0x0024).toUpper() == QLatin1String("ORIGINAL");
        QString line = original ? QStringLiteral("ORIGINAL") : image.attribute(0x0019, 0x0019);
        entry.info = line.replace(QLatin1Char('^'), QLatin1Char(' '));
    });
    if (!reuse)
        entry.checked = false;  // a reused entry keeps its mark
    entry.visible = true;
    layout_.select(index);
    sync();
    ctx_.debug(QStringLiteral("OK"));
    guard.step([&] {
        emit newestImageAdded(layout_.entry(layout_.count() - 1).path);
    });
    guard.step([&] { showCount(); });
}

}  // namespace station
