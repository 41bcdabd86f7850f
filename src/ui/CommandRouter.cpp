/*
 * Maps named controls of a window to commands through CommandTable and runs the handler registered
 * for each command. setHandler fills a fixed array indexed by command and refreshes every control
 * already wired to that command. attach walks a widget tree and connects actions, buttons and item
 * views whose object names have a route, keeping each in wired_ until it is destroyed. trigger
 * looks the route up by name, refuses commands without a handler, and checks the route's guard
 * inside an ErrorGuard before running. It swaps the two flips for quarter-turned images. The
 * guards read the state callbacks and talk to the user only through inform and ask.
 */
#include "ui/CommandRouter.h"

#include "core/ErrorGuard.h"
#include "core/widgets/MessageBoxReporter.h"
#include "database/PatientRecords.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace station {

CommandRouter::CommandRouter(StationContext& context, QWidget* owner)
    : QObject(owner), ctx_(context), owner_(owner),
      reporter_(std::make_unique<MessageBoxReporter>(owner, context.identity.ApplicationTitle))
{
    // inform goes through messageText, so it also covers numbers outside the cache. ask reads the
    // cache directly.
    inform = [this](int message) {
        QMessageBox::information(owner_, ctx_.identity.ApplicationTitle, messageText(message));
    };
    ask = [this](int message) {
        const auto button = QMessageBox::question(owner_, ctx_.identity.ApplicationTitle, ctx_.messages.text(message),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Any result other than Yes or No counts as Cancel.
        return button == QMessageBox::Yes ? Answer::Yes : button == QMessageBox::No ? Answer::No : Answer::Cancel;
    };
}

CommandRouter::~CommandRouter() = default;

QString CommandRouter::messageText(int message) const
{
    // Numbers 1 to Count come from the cache, and others from the language texts. With no language
    // texts, an empty string is returned.
    if (message >= 1 && message <= MessageCache::Count)
        return ctx_.messages.text(message);
    if (!ctx_.texts)
        return {};
    LanguageTexts::Batch batch(*ctx_.texts);
    return ctx_.texts->MessageText(message);
}

void CommandRouter::setErrorReporter(std::unique_ptr<ErrorReporter> reporter) { reporter_ = std::move(reporter); }

void CommandRouter::setHandler(MainCommand command, std::function<void()> handler)
{
    // NoOperation and Count have no slot: Count is the array's size and would index past its end.
    if (command == MainCommand::NoOperation || command == MainCommand::Count)
        return;
    handlers_[static_cast<size_t>(command)] = std::move(handler);
    // Controls attached before their handler was registered are enabled here. const_cast is needed
    // because wired_ keys are const pointers.
    for (auto it = wired_.cbegin(); it != wired_.cend(); ++it) {
        if (it.value()->command == command)
            refresh(const_cast<QObject*>(it.key()), *it.value());
    }
}

bool CommandRouter::isAvailable(MainCommand command) const
{
    if (command == MainCommand::NoOperation || command == MainCommand::Count)
        return false;
    return bool(handlers_[static_cast<size_t>(command)]);
}

void CommandRouter::refresh(QObject* control, const CommandRoute& route)
{
    const bool available = isAvailable(route.command);
    // Only actions and buttons get an enabled state; item views are left as they are.
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(available);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setEnabled(available);
    // A list stays usable for what it shows; only its double-click is routed.
}

int CommandRouter::attach(QObject* root)
{
    // findChildren searches the whole tree. root is put at the front so a routed root is wired as
    // well.
    QList<QObject*> candidates = root->findChildren<QObject*>();
    candidates.prepend(root);
    int count = 0;
    for (QObject* object : candidates) {
        const CommandRoute* route = CommandTable::find(object->objectName());
        // Objects that are already wired are skipped, so attaching the same tree twice connects
        // nothing twice and counts only new controls.
        if (!route || wired_.contains(object))
            continue;
        const QString control = object->objectName();
        if (auto* action = qobject_cast<QAction*>(object)) {
            if (action->menu())
                continue;  // a submenu opens, it does not run anything
            // The lambda captures the name, not the route, so trigger looks the route up again at
            // click time.
            connect(action, &QAction::triggered, this, [this, control] { trigger(control); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            connect(button, &QAbstractButton::clicked, this, [this, control] { trigger(control); });
        } else if (auto* view = qobject_cast<QAbstractItemView*>(object)) {
            connect(view, &QAbstractItemView::doubleClicked, this, [this, control] { trigger(control); });
        } else {
            continue;
        }
        wired_.insert(object, route);
        // Removing the object when it is destroyed keeps setHandler from refreshing a control that
        // no longer exists.
        connect(object, &QObject::destroyed, this, [this, object] { wired_.remove(object); });
        refresh(object, *route);
        ++count;
    }
    return count;
}

const CommandRoute* CommandRouter::routeOf(const QObject* control) const { return wired_.value(control, nullptr); }

bool CommandRouter::trigger(const QString& control)
{
    const CommandRoute* route = CommandTable::find(control);
    if (!route || !isAvailable(route->command))
        return false;
    bool ran = false;
    // The guard is named after the control, e.g. "MainForm cmdX_Click", and a failure escaping the
    // check or the operation goes to reporter_.
    ErrorGuard guard(ctx_.logger, QStringLiteral("MainForm ") + control + QStringLiteral("_Click"));
    guard.report(*reporter_, [&] {
        if (passes(*route))
            ran = run(screenFlip(route->command));
    });
    return ran;
}

bool CommandRouter::run(MainCommand command)
{
    if (!isAvailable(command))
        return false;
    // Copied: the operation may replace its own registration.
    const std::function<void()> handler = handlers_[static_cast<size_t>(command)];
    handler();
    // The signal is emitted only after the handler has returned.
    emit commandRan(command);
    return true;
}

MainCommand CommandRouter::screenFlip(MainCommand command) const
{
    // A quarter-turned image has its axes exchanged: the flip follows the screen.
    if (command != MainCommand::FlipHorizontal && command != MainCommand::FlipVertical)
        return command;
    // Example: at rotation 1, FlipHorizontal runs FlipVertical. At rotation 0 or 2, the command is
    // unchanged.
    const int rotation = state.currentRotation();
    if (rotation != 1 && rotation != 3)
        return command;
    return command == MainCommand::FlipHorizontal ? MainCommand::FlipVertical : MainCommand::FlipHorizontal;
}

bool CommandRouter::archiveNodeSet(int failureMessage)
{
    const Settings& s = ctx_.settings;
    // All three of IP, AET and port must be set; otherwise the caller's message is shown.
    if (!s.Remote1_IP.isEmpty() && !s.Remote1_AET.isEmpty() && !s.Remote1_Port.isEmpty())
        return true;
    inform(failureMessage);
    return false;
}

bool CommandRouter::passes(const CommandRoute& route)
{
    // The message is looked up once for every guard, but only the worklist and send cases show it.
    const int message = CommandTable::failureMessage(route.guard);
    switch (route.guard) {
    case CommandGuard::None:
        return true;
    case CommandGuard::CurrentImage:
        return state.hasCurrentImage();
    case CommandGuard::ViewerImage:
        return state.viewerImageCount() > 0;
    case CommandGuard::WorklistNode: {
        const Settings& s = ctx_.settings;
        // A complete worklist node, or a nonzero ImportLocalGDT, lets the command through.
        if ((!s.WorklistRemoteAET.isEmpty() && !s.WorklistRemoteIP.isEmpty() && !s.WorklistRemotePort.isEmpty())
            || s.ImportLocalGDT != 0)
            return true;
        inform(message);
        return false;
    }
    case CommandGuard::SendFromViewer:
        // Yes runs AssignWorklistToEmergency and No runs EditEmergencyPatient. Either way the
        // labels are refreshed afterwards, and Cancel stops the command. Each run silently does
        // nothing when that command has no handler.
        if (state.currentPatientId() == PatientRecords::EmergencyPatientID) {
            switch (ask(CommandTable::EmergencySendQuestion)) {
            case Answer::Cancel:
                return false;
            case Answer::Yes:
                run(MainCommand::AssignWorklistToEmergency);
                break;
            case Answer::No:
                run(MainCommand::EditEmergencyPatient);
                break;
            }
            run(MainCommand::RefreshLabels);
        }
        // The count is read after those operations have run. With no viewer image, the command
        // stops without a message, because the node check, which informs, is skipped.
        return state.viewerImageCount() > 0 && archiveNodeSet(message);
    case CommandGuard::SendFromStrip:
        return state.stripImageCount() > 0 && archiveNodeSet(message);
    }
    // This is reached only for a guard value that the switch does not list.
    return false;
}

}  // namespace station
