#pragma once

#include "core/StationContext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPointer>

namespace station {

// Keeps the two body-part lists of the main window in step: the box of the
// standard panel, the list of the touch panel with its label and its up and
// down buttons. There is one selection, whichever list the user picked in:
// it is what new images and "Apply" use, it becomes the station's body-part
// index and is stored, so the next start offers the same body part.
class BodypartSelection : public QObject {
    Q_OBJECT
public:
    BodypartSelection(StationContext& context, QComboBox* cmbBodypart, QListWidget* lstBodypart, QLabel* lblCurFilter,
                      QAbstractButton* cmdListUp, QAbstractButton* cmdListDown, QObject* parent = nullptr);

    // Fills both lists and selects the stored body part, or the first one
    // when the stored index is out of range. Nothing is stored by this.
    void load(const QStringList& parts);
    // The list buttons: the previous or next entry of the box; nothing at the ends.
    void stepUp();
    void stepDown();
    // The body part picked last, in either list ("" before the lists are filled).
    QString selectedBodypart() const;
    // Both lists in their order.
    QStringList parts() const;
    // A body part the presets dialog made joins both lists at the end; one it
    // deleted leaves them (the selection stays on its body part when it can).
    void add(const QString& name);
    void removeAt(int index);

private:
    void boxPicked(int index);
    void listPicked(int row);
    void store(int index);

    StationContext& ctx_;
    QPointer<QComboBox> box_;
    QPointer<QListWidget> list_;
    QPointer<QLabel> label_;
};

}  // namespace station
