#pragma once

#include "core/ErrorReporter.h"
#include "core/StationContext.h"
#include "ui/CommandTable.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace station {

// Leads every routed control of the main window to its operation: a click
// looks up the control's route, checks its guard (showing the guard's message
// when it fails), then runs the operation that the owning subsystem
// registered. A command without a registered operation leaves its controls
// disabled, so the user never presses a button that silently does nothing.
class CommandRouter : public QObject {
    Q_OBJECT
public:
    enum class Answer { Yes, No, Cancel };

    // owner is the window that message boxes belong to.
    CommandRouter(StationContext& context, QWidget* owner);
    ~CommandRouter() override;

    // What the guards look at; the main window supplies it.
    struct State {
        std::function<bool()> hasCurrentImage = [] { return false; };
        std::function<int()> viewerImageCount = [] { return 0; };
        std::function<int()> stripImageCount = [] { return 0; };
        std::function<int()> currentRotation = [] { return 0; };  // quarter turns 0..3 of the current image
        std::function<QString()> currentPatientId = [] { return QString(); };
    } state;

    // How a failed guard, the emergency question and other notices reach the
    // user: message boxes titled with the station title by default; tests
    // replace them.
    std::function<void(int message)> inform;
    std::function<Answer(int message)> ask;
    // Where an operation's escaping failure is shown ("Error #n: ...").
    void setErrorReporter(std::unique_ptr<ErrorReporter> reporter);

    // Registers the operation of a command and enables its controls.
    void setHandler(MainCommand command, std::function<void()> handler);
    bool isAvailable(MainCommand command) const;

    // Wires every control below root (root included) whose object name has a
    // route: buttons on click, menu actions on trigger, lists on double-click.
    // Returns how many controls were wired by this call.
    int attach(QObject* root);
    // The route a wired control follows, or nullptr.
    const CommandRoute* routeOf(const QObject* control) const;

    // What pressing the control does. True when its operation ran.
    bool trigger(const QString& control);
    // Runs a command's operation without a control's guard ("calls the
    // handler of ..."). True when an operation is registered.
    bool run(MainCommand command);

signals:
    void commandRan(station::MainCommand command);

private:
    // Message n in this run's language, cached or read from the language database.
    QString messageText(int message) const;
    bool passes(const CommandRoute& route);
    bool archiveNodeSet(int failureMessage);
    MainCommand screenFlip(MainCommand command) const;
    void refresh(QObject* control, const CommandRoute& route);

    StationContext& ctx_;
    QPointer<QWidget> owner_;
    std::unique_ptr<ErrorReporter> reporter_;
    std::array<std::function<void()>, static_cast<size_t>(MainCommand::Count)> handlers_;
    QHash<const QObject*, const CommandRoute*> wired_;
};

}  // namespace station
