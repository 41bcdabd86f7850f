#pragma once

#include "acquisition/ScannerOption.h"
#include "core/LanguageTexts.h"
#include "core/Logger.h"

#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPushButton>
#include <QScrollArea>
#include <QVariant>

namespace station {

// The scanner's own settings before a scan, built from the options the
// scanner describes: one framed group per option group, a check box, number
// box, list or text field per option with the scanner's title, unit and
// help text. Advanced options stay hidden until asked for. A change is
// announced at once (the scanner may change other options in turn and the
// form shows them as it then reports them); Scan accepts, Cancel rejects.
class ScannerOptionsForm : public QDialog {
    Q_OBJECT
public:
    ScannerOptionsForm(LanguageTexts& texts, const Logger& logger, QWidget* parent = nullptr);

    QCheckBox* advancedOptionsBox = nullptr;
    QPushButton* scanButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Shows the options; when only their values or states changed, the
    // fields stay where they are (and keep the focus).
    void showOptions(const QList<ScannerOption>& options);
    // The field of an option, for tests; nullptr when it is not shown.
    QWidget* editorFor(const QString& name) const { return editors_.value(name); }

signals:
    void optionChanged(const QString& name, const QVariant& value);

private:
    void rebuild(const QList<ScannerOption>& options);
    void updateValues(const QList<ScannerOption>& options);
    QWidget* createEditor(const ScannerOption& option);
    static void setEditorValue(QWidget* editor, const ScannerOption& option);
    static QString layoutKey(const QList<ScannerOption>& options);
    void showAdvanced(bool shown);
    void loadCaptions(LanguageTexts& texts, const Logger& logger);

    QScrollArea* scroll_ = nullptr;
    QString layoutKey_;
    QHash<QString, QWidget*> editors_;
    QList<QWidget*> advancedRows_;
};

}  // namespace station
