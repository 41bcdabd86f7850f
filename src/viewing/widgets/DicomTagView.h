#pragma once

#include "viewing/DicomTagList.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QWidget>

namespace station {

// The tag list of the main window: lvTags shows the user's own attributes
// (description and value; the key is kept hidden with each row) and
// txtEditTag edits the value of the selected row. Edits go straight into the
// DicomTagList, which the main window saves when it closes.
class DicomTagView : public QWidget {
    Q_OBJECT
public:
    explicit DicomTagView(DicomTagList& tags, QWidget* parent = nullptr);

    QTreeWidget* lvTags = nullptr;
    QLineEdit* txtEditTag = nullptr;

    // Rows again from the list, after it was loaded or replaced.
    void showRows();
    // The selected row's index in the list, -1 for none.
    int selectedRow() const;
    void setColumnTitles(const QString& description, const QString& value);

    // The mouse-up on the list: the selected row's value into the box,
    // selected whole and focused for typing over.
    void lvTags_MouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void txtEditTag_Change(const QString& text);

    DicomTagList& tags_;
};

}  // namespace station
