/*
 * Tests CommandRouter, which maps a control's object name to a MainCommand, checks that command's
 * preconditions and then runs the handler set for it. RouterFixture sets a recording handler for
 * every command value and replaces the router's state queries and its inform and ask callbacks
 * with lambdas over plain fields, so each case sets the conditions directly and reads back which
 * commands ran and which message numbers were shown or asked. trigger reports whether a command
 * ran. Other tests attach the router to real panels and menus and check that controls are enabled
 * only while their command has a handler, that failures are reported and logged, and that every
 * routed control reaches its command.
 */
#include "ShellStation.h"
#include "database/PatientRecords.h"
#include "ui/CommandRouter.h"
#include "ui/MainMenuBar.h"
#include "ui/StandardPanel.h"
#include "ui/TouchPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QSet>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace station;
using C = MainCommand;

namespace {
// A router whose every command records that it ran, and whose guards look
// at plain fields the test sets.
struct RouterFixture {
    test::ShellStation shell;
    QWidget window;
    // Built after shell and window, the two members it takes, because members are initialised in
    // declaration order.
    CommandRouter router{shell.ctx(), &window};
    QList<C> ran;
    // Message numbers passed to inform and to ask, in call order.
    QList<int> informed;
    QList<int> asked;
    // Cancel by default, so any confirmation stops the command unless a case sets another answer.
    CommandRouter::Answer answer = CommandRouter::Answer::Cancel;
    bool currentImage = true;
    int viewerImages = 1, stripImages = 1, rotation = 0;
    QString patientId = "20260101120000";

    RouterFixture()
    {
        // Each handler captures its own value c, so ran shows exactly which commands ran and in
        // what order.
        for (int c = int(C::Emergency); c < int(C::Count); ++c)
            router.setHandler(C(c), [this, c] { ran << C(c); });
        router.state.hasCurrentImage = [this] { return currentImage; };
        router.state.viewerImageCount = [this] { return viewerImages; };
        router.state.stripImageCount = [this] { return stripImages; };
        router.state.currentRotation = [this] { return rotation; };
        router.state.currentPatientId = [this] { return patientId; };
        router.inform = [this](int m) { informed << m; };
        // Records the question and answers with whatever the case put in answer.
        router.ask = [this](int m) {
            asked << m;
            return answer;
        };
        // Both nodes start complete and the local import is off, so only the cases that clear them
        // test a missing node.
        setArchiveNode(true);
        setWorklistNode(true, 0);
    }
    // An archive node is made of three fields; clearing sets all three to empty.
    void setArchiveNode(bool set)
    {
        Settings& s = shell.ctx().settings;
        s.Remote1_AET = set ? "ARCHIVE" : "";
        s.Remote1_IP = set ? "127.0.0.1" : "";
        s.Remote1_Port = set ? "104" : "";
    }
    void setWorklistNode(bool set, int localImport)
    {
        Settings& s = shell.ctx().settings;
        s.WorklistRemoteAET = set ? "WORKLIST" : "";
        s.WorklistRemoteIP = set ? "127.0.0.1" : "";
        s.WorklistRemotePort = set ? "107" : "";
        // A nonzero value lets the worklist open without a complete remote node.
        s.ImportLocalGDT = qint16(localImport);
    }
};

// Collects critical error texts instead of showing them; the list it points at must outlive the
// reporter.
struct RecordingReporter : ErrorReporter {
    QStringList* shown;
    explicit RecordingReporter(QStringList* s) : shown(s) {}
    void showCriticalError(const QString& text) override { *shown << text; }
};
}  // namespace

// Every refusal here is silent: inform is never called, whatever command is refused.
TEST(CommandRouter, ImageCommandsNeedTheirImageAndDoNothingSilentlyWithout)
{
    const struct {
        const char* control;
        bool currentImage;
        int viewerImages;
        QList<C> expected;
    } cases[] = {
        {"tbImage_left", false, 1, {}},
        {"tbImage_left", true, 1, {C::RotateLeft}},
        {"cmdTouchZoomOut", false, 1, {}},
        {"mnuInvert", true, 0, {C::Invert}},
        {"tbImage_pan", false, 1, {}},       // every image toolbar key needs the selected image
        {"mnuPan", false, 0, {C::PanTool}},  // the menu entry only picks the tool
        {"tbImage_print", false, 1, {}},
        {"mnuPrint", false, 0, {}},
        {"mnuPrint", false, 1, {C::Print}},
        {"cmdApply", true, 0, {}},
        {"cmdTouchFilterOK", true, 1, {C::ApplyPreset}},
        {"cmdFilterPreview", true, 0, {}},
    };
    for (const auto& c : cases) {
        RouterFixture f;
        f.currentImage = c.currentImage;
        f.viewerImages = c.viewerImages;
        EXPECT_EQ(f.router.trigger(c.control), !c.expected.isEmpty()) << c.control;
        EXPECT_EQ(f.ran, c.expected) << c.control;
        EXPECT_TRUE(f.informed.isEmpty()) << c.control;
    }
}

// For rotations 1 and 3 the two flips swap; for 0 and 2 they stay, e.g. tbImage_fliph at rotation
// 1 runs FlipVertical.
TEST(CommandRouter, FlipFollowsTheScreenAxesOfAQuarterTurnedImage)
{
    const struct {
        const char* control;
        int rotation;
        C expected;
    } cases[] = {
        {"tbImage_fliph", 0, C::FlipHorizontal}, {"tbImage_fliph", 1, C::FlipVertical},
        {"cmdTouchFlipHori", 2, C::FlipHorizontal}, {"mnuHoriz", 3, C::FlipVertical},
        {"mnuVert", 1, C::FlipHorizontal},       {"cmdTouchFlipVert", 0, C::FlipVertical},
    };
    for (const auto& c : cases) {
        RouterFixture f;
        f.rotation = c.rotation;
        f.router.trigger(c.control);
        EXPECT_EQ(f.ran, QList<C>{c.expected}) << c.control << " rotation " << c.rotation;
    }
}

TEST(CommandRouter, WorklistOpensOnlyWithACompleteNodeOrTheLocalImport)
{
    for (const char* control : {"tbGeneral_worklist", "cmdTouchWkl", "mnuWorklist"}) {
        RouterFixture f;
        f.setWorklistNode(false, 0);
        // An AET and an address without a port count as no node, so the first trigger fails with
        // message 6.
        f.shell.ctx().settings.WorklistRemoteAET = "WORKLIST";  // two of three parts are not a node
        f.shell.ctx().settings.WorklistRemoteIP = "127.0.0.1";
        EXPECT_FALSE(f.router.trigger(control));
        EXPECT_EQ(f.informed, QList<int>{6}) << control;
        // Turning on the local import is enough, even with the node still incomplete.
        f.shell.ctx().settings.ImportLocalGDT = 1;
        EXPECT_TRUE(f.router.trigger(control));
        f.setWorklistNode(true, 0);
        EXPECT_TRUE(f.router.trigger(control));
        // Two runs from three triggers, and only the first one informed.
        EXPECT_EQ(f.ran, (QList<C>{C::Worklist, C::Worklist})) << control;
        EXPECT_EQ(f.informed.size(), 1);
    }
}

// The toolbar and touch send buttons are judged by the viewer's image count; mnuFileSend and
// cmdSendIMGs by the strip's count. With no images nothing happens silently; with images but no
// complete archive node, message 5 is shown.
TEST(CommandRouter, SendChecksImagesAndArchiveNode)
{
    const struct {
        const char* control;
        int viewerImages, stripImages;
        bool node;
        QList<C> expected;
        QList<int> informed;
    } cases[] = {
        {"tbXRay_send", 1, 0, true, {C::Send}, {}},
        {"cmdTouchSend", 0, 3, true, {}, {}},  // nothing shown: nothing to send, nothing said
        {"cmdTouchSend", 1, 3, false, {}, {5}},
        {"mnuFileSend", 0, 1, true, {C::Send}, {}},
        {"cmdSendIMGs", 1, 0, true, {}, {}},
        {"cmdSendIMGs", 1, 2, false, {}, {5}},
    };
    for (const auto& c : cases) {
        RouterFixture f;
        f.viewerImages = c.viewerImages;
        f.stripImages = c.stripImages;
        f.setArchiveNode(c.node);
        f.router.trigger(c.control);
        EXPECT_EQ(f.ran, c.expected) << c.control;
        EXPECT_EQ(f.informed, c.informed) << c.control;
        EXPECT_TRUE(f.asked.isEmpty());
    }
}

// For the emergency patient, the touch send asks question 67 once. Cancel runs nothing; Yes
// assigns the worklist entry and No opens the patient for editing, and both then refresh labels
// and send.
TEST(CommandRouter, SendingForTheEmergencyPatientAsksToCompleteItFirst)
{
    using A = CommandRouter::Answer;
    const struct {
        A answer;
        QList<C> expected;
    } cases[] = {
        {A::Cancel, {}},
        {A::Yes, {C::AssignWorklistToEmergency, C::RefreshLabels, C::Send}},
        {A::No, {C::EditEmergencyPatient, C::RefreshLabels, C::Send}},
    };
    for (const auto& c : cases) {
        RouterFixture f;
        f.patientId = PatientRecords::EmergencyPatientID;
        f.answer = c.answer;
        f.router.trigger("cmdTouchSend");
        EXPECT_EQ(f.asked, QList<int>{67});
        EXPECT_EQ(f.ran, c.expected) << int(c.answer);
    }
    // The strip's send never asks.
    RouterFixture f;
    f.patientId = PatientRecords::EmergencyPatientID;
    f.router.trigger("mnuFileSend");
    EXPECT_TRUE(f.asked.isEmpty());
    EXPECT_EQ(f.ran, QList<C>{C::Send});
}

TEST(CommandRouter, ControlsOfMissingOperationsAreDisabledUntilTheOperationArrives)
{
    test::ShellStation shell;
    QWidget window;
    // The menu bar is left out of the layout but is still a child of window, so attach finds its
    // entries.
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new StandardPanel(shell.iconFolder(), &window);
    auto* menus = new MainMenuBar(&window);
    layout->addWidget(panel);
    CommandRouter router(shell.ctx(), &window);
    // attach returns how many controls it wired.
    EXPECT_GT(router.attach(&window), 0);

    QAbstractButton* xray = panel->tbXRay->button("xray");
    QAction* xrayMenu = menus->entry("mnuXRay");
    EXPECT_FALSE(xray->isEnabled());
    EXPECT_FALSE(xrayMenu->isEnabled());
    EXPECT_FALSE(router.trigger("tbXRay_xray"));

    int runs = 0;
    // Setting a handler enables the attached button and menu entry at once; send stays disabled
    // because its command still has no handler here.
    router.setHandler(C::Acquire, [&] { ++runs; });
    EXPECT_TRUE(xray->isEnabled());
    EXPECT_TRUE(xrayMenu->isEnabled());
    EXPECT_FALSE(panel->tbXRay->button("send")->isEnabled());
    xray->click();
    xrayMenu->trigger();
    EXPECT_EQ(runs, 2);

    // "Calibrate" has no operation at all and stays inactive.
    router.setHandler(C::NoOperation, [&] { ++runs; });
    EXPECT_FALSE(panel->tbXRay->button("calibrate")->isEnabled());
    EXPECT_FALSE(menus->entry("mnuImageMarkerL")->isEnabled());
    EXPECT_FALSE(router.trigger("tbXRay_calibrate"));
    EXPECT_EQ(runs, 2);
}

TEST(CommandRouter, AFailingOperationIsReportedAndLoggedUnderItsControl)
{
    RouterFixture f;
    QStringList shown;
    f.router.setErrorReporter(std::make_unique<RecordingReporter>(&shown));
    // The thrown error is caught by trigger, which then returns false.
    f.router.setHandler(C::Acquire, [] { throw StationError(53, "File not found"); });
    EXPECT_FALSE(f.router.trigger("cmdTouchXRay"));
    // The reporter receives "Error #" plus the number, ": " and the message.
    EXPECT_EQ(shown, QStringList{"Error #53: File not found"});
    // The log line names the form and the triggering control with a "_Click" suffix.
    EXPECT_TRUE(f.shell.errorLog().contains("MainForm cmdTouchXRay_Click"));
}

TEST(CommandRouter, EveryControlOfThePanelsAndMenusRunsItsRoutedCommand)
{
    RouterFixture f;
    auto* layout = new QVBoxLayout(&f.window);
    auto* standard = new StandardPanel(f.shell.iconFolder(), &f.window);
    auto* touch = new TouchPanel(f.shell.ctx(), f.shell.iconFolder(), &f.window);
    auto* menus = new MainMenuBar(&f.window);
    layout->addWidget(standard);
    layout->addWidget(touch);
    // Wired count, compared at the end with the number of controls actually found and pressed.
    const int wired = f.router.attach(&f.window);

    int pressed = 0;
    QSet<QString> seen, hostedByMainWindow;
    // Each route is checked for a single entry per control name, for the router's own lookup of
    // that route, for the expected enabled state, and for running exactly its command when
    // pressed.
    for (const CommandRoute& route : CommandTable::routes()) {
        const QString name = route.control;
        EXPECT_FALSE(seen.contains(name)) << "routed twice: " << route.control;
        seen.insert(name);
        QObject* control = f.window.findChild<QObject*>(name);
        // Controls not in this window belong to the main window and are collected to be compared
        // with the expected set.
        if (!control) {
            hostedByMainWindow.insert(name);
            continue;
        }
        EXPECT_EQ(f.router.routeOf(control), &route) << route.control;
        f.ran.clear();
        if (auto* b = qobject_cast<QAbstractButton*>(control)) {
            EXPECT_EQ(b->isEnabled(), route.command != C::NoOperation) << route.control;
            b->click();
        } else if (auto* a = qobject_cast<QAction*>(control)) {
            // Qt keeps hidden entries disabled; they run when triggered (F1 help).
            EXPECT_EQ(a->isEnabled(), a->isVisible() && route.command != C::NoOperation) << route.control;
            a->trigger();
        }
        ++pressed;
        // A NoOperation control must run nothing when pressed.
        const QList<C> expected = route.command == C::NoOperation ? QList<C>{} : QList<C>{route.command};
        EXPECT_EQ(f.ran, expected) << route.control;
    }
    EXPECT_EQ(pressed, wired);
    EXPECT_EQ(hostedByMainWindow, (QSet<QString>{"cmdTouchPreviewUp", "cmdTouchPreviewDown", "cmdSendIMGs",
                                                 "cmdNewPatient", "cmdNewStudy", "cmdEditPatient", "ListView1",
                                                 "cmdImport"}));
    (void)menus;
}

// Every toolbar route ("tb" prefix) with a real command must share that command with some menu
// route whose entry exists and is visible.
TEST(CommandTable, EveryToolbarCommandCanBeReachedFromAShownMenuEntry)
{
    MainMenuBar menus;
    for (const CommandRoute& tool : CommandTable::routes()) {
        if (!QString(tool.control).startsWith("tb") || tool.command == C::NoOperation)
            continue;
        bool reachable = false;
        for (const CommandRoute& entry : CommandTable::routes()) {
            // entry returns null for route names that are not menu entries, and those names never
            // count as reachable.
            QAction* action = menus.entry(entry.control);
            reachable = reachable || (entry.command == tool.command && action && action->isVisible());
        }
        EXPECT_TRUE(reachable) << tool.control;
    }
}
