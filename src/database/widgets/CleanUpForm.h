#pragma once

#include "database/CleanupRule.h"
#include "database/CleanupRun.h"
#include "database/StoredImageRemoval.h"
#include "database/widgets/DatabaseWindowContext.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace station {

// The clean-up dialog ("CleanUp Wizard"): deletes the stored images a rule
// selects (older than "StudyDelete" weeks, archived, not archived, all),
// files and rows, and on "DontKeepPatient" the patients left without images.
// Run starts a run through DeleteTimer, outside the click; Cancel stops a run
// between images and otherwise closes. Opened automatically (free space low,
// exit, the request dialog's "Auto delete") it starts the age rule at once.
// With "AutoDelete" = 1 it closes itself when a run ends.
class CleanUpForm : public QDialog {
    Q_OBJECT
public:
    enum class Opening { Manual, Automatic };

    CleanUpForm(DatabaseWindowContext& context, Opening opening, QWidget* owner = nullptr);

    QLabel* commandLabel = nullptr;
    QComboBox* commandBox = nullptr;
    QComboBox* ruleBox = nullptr;
    QLabel* statusLabel = nullptr;
    QPlainTextEdit* statusBox = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* runButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QTimer deleteTimer;

    CleanupRun& run() { return run_; }
    // The day the age rule counts back from; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    QDate cutoff() const { return cutoff_; }
    CleanupRule preparedRule() const { return rule_; }

    void load();
    void runSelectedRule();
    void cancelOrClose();
    void runPrepared();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void prepare(CleanupRule rule);
    // Title text "StatusN" with the image count put in; replaces the status
    // box or adds a line to it.
    void status(const char* key, bool replace, int imageCount = 0);

    DatabaseWindowContext& ctx_;
    Opening opening_;
    StoredImageRemoval removal_;
    CleanupRun run_;
    CleanupRule rule_ = CleanupRule::OlderThanRetention;
    QDate cutoff_;
};

}  // namespace station
