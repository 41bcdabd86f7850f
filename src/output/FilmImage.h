#pragma once

#include "core/Logger.h"
#include "core/Settings.h"
#include "dicom_toolkit/ToolkitImage.h"

#include <QString>

namespace station {

// The picture a film carries: a copy of the viewer's image as the user sees
// it (window, edge enhancement, rotation and flip, the turns made part of the
// pixels) with text labels of the patient, the date and the window stacked at
// its top left, and the image comment on request at its top right. The labels
// are tagged "name", "id", "dob", "comment", "datetime" and "wl" and scale
// with the image, so that the preview shows them where the film has them.
class FilmImage {
public:
    static constexpr const char* Source = "PrintDialogForm Form_Load";

    struct LabelFont {
        QString name = QStringLiteral("Arial");
        double size = 48;
        bool bold = false;
        bool italic = false;
        // "Printers" FontType, FontSize, FontBold, FontItalic.
        static LabelFont from(const Settings& settings);
    };

    // Each step that fails is logged under Source and the next one runs, so
    // a film may lack labels or pixels. With showComment and a comment that
    // is not empty, the comment label is made too.
    FilmImage(const ToolkitImage& source, const LabelFont& font, bool showComment, const QString& comment,
              const Logger& logger);

    const ToolkitImage& image() const { return film_; }
    // A quarter turn (rotation 1 or 3) makes a landscape film.
    bool isQuarterTurned() const { return quarterTurned_; }
    QString filmOrientation() const
    {
        return quarterTurned_ ? QStringLiteral("LANDSCAPE") : QStringLiteral("PORTRAIT");
    }

    // Every label but the comment.
    void setLabelsVisible(bool visible);
    // Shown with a comment that is not empty: a comment label is added;
    // otherwise every comment label goes.
    void showComment(bool shown, const QString& comment);

private:
    ToolkitLabel label(const QString& tag, const QString& text, double offset) const;

    ToolkitImage film_;
    LabelFont font_;
    bool quarterTurned_ = false;
};

}  // namespace station
