/*
 * Loads a QML scene of the kit's controls into a fresh engine before every test, then drives those
 * controls with simulated mouse, keyboard and accessibility actions or direct property writes, and
 * checks the outcome through QObject properties. init builds the engine and waits until the window
 * is active, and cleanup destroys it, so no test sees another's changes to the scene. Tests reach
 * scene items by objectName through item(), and reach singletons through window properties with
 * singleton(). makeOverScene adds extra QML for a single test, owned by that test. Fonts are
 * loaded once, in initTestCase, before any scene exists.
 */
#include "core/theme/kit_setup.h"
#include "core/theme/texts_model.h"
#include "core/widgets/skeleton_outline.h"

#include <QAccessible>
#include <QColor>
#include <QDebug>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <functional>
#include <memory>

// Links the statically built kit plugin into the test binary so that "import Tallowmere.Kit" in
// the QML below can be resolved.
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

// Every control the tests touch has an objectName so that findChild can reach it. The presses,
// skeletonPresses and answers properties record what the handlers did, so the C++ side can read
// them. The answers array is replaced through concat rather than changed in place, so each new
// answer assigns a new value to the property.
const QByteArray scene = R"(
import QtQuick
import Tallowmere.Kit

Window {
    id: win
    // The singletons, as the test reaches them.
    readonly property QtObject theme: Theme
    readonly property QtObject texts: Texts
    readonly property QtObject toasts: Toasts
    width: 640
    height: 480
    visible: true
    property int presses: 0
    property var answers: []

    AppButton {
        objectName: "button"
        x: 20; y: 20
        text: Texts.s.retry
        onClicked: win.presses++
    }
    // As a screen under another one: hiding it hides the card.
    Item {
        objectName: "cardPage"
        anchors.fill: parent
        AppCard { objectName: "card"; tappable: true; x: 300; y: 300; width: 200; height: 100 }
    }
    AppBadge { objectName: "badge"; x: 20; y: 80; variant: "success"; text: "Done" }
    AppSkeletonizer {
        objectName: "skeleton"
        x: 20; y: 120; width: 200; height: 40
        AppText { text: "Hidden while loading" }
    }
    property int skeletonPresses: 0
    AppSkeletonizer {
        objectName: "formSkeleton"
        x: 20; y: 180; width: 260; height: 200
        label: "Loading form"
        Column {
            AppText { objectName: "skeletonTitle"; width: 240; text: "Title" }
            // Draws nothing, so no shape: a slab here would hide the page's shape.
            Item { objectName: "skeletonSpacer"; width: 240; height: 40 }
            Rectangle { visible: false; width: 240; height: 20; color: "red" }
            AppButton {
                objectName: "skeletonButton"
                text: "Go"
                onClicked: win.skeletonPresses++
            }
        }
    }
    AppDialog {
        objectName: "dialog"
        variant: "confirm"
        title: "Delete?"
        confirmLabel: "Delete"
        onAnswered: result => win.answers = win.answers.concat([result === undefined ? "nothing" : result])
    }
    AppSearchableDropdownField {
        objectName: "search"
        x: 300; y: 20; width: 240
        model: [{ value: 1, label: "Cairo" }, { value: 2, label: "Giza" }, { value: 3, label: "Alexandria" }]
    }
    AppDropdownField {
        objectName: "choice"
        property int clears: 0
        x: 300; y: 120; width: 240
        hint: "Pick one"
        clearable: true
        onCleared: clears = clears + 1
    }
    AppNavigationDrawer {
        objectName: "drawer"
        property var events: []
        onDestinationSelected: index => events = events.concat(["selected " + index + (opened ? " while open" : "")])
        onAboutToHide: events = events.concat(["closing"])
    }
    AppToast { objectName: "toast"; anchors.fill: parent }
    // A title as a server may send it.
    AppText {
        id: serverText
        objectName: "serverText"
        x: 20; y: 400
        wrapMode: Text.NoWrap
        text: "<b>Bold</b> <img src='http://127.0.0.1:9/cover.png' width='1'>"
    }
    TextMetrics { objectName: "serverTextMetrics"; font: serverText.font; text: serverText.text }
    FullScreenEscape { window: win }
    AppTextFormField { objectName: "field"; x: 300; y: 400; width: 200 }
}
)";

} // namespace

// Qt Test runs the private slots in declaration order, calling init before each test and cleanup
// after it.
class TestKitControls : public QObject {
    Q_OBJECT

private:
    // Owns the loaded scene. Resetting it destroys the window, every scene item and the engine's
    // singletons.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned. It points into m_engine's root object and is valid only between init and cleanup.
    QQuickWindow* m_window = nullptr;

    // Reads a QtObject property that the scene declares on the window. The result is null when the
    // property is missing or holds no object.
    QObject* singleton(const char* name) { return m_window->property(name).value<QObject*>(); }
    // Recursive search of the window's object tree by objectName. It returns the first match, or
    // null if nothing matches.
    QQuickItem* item(const char* name) { return m_window->findChild<QQuickItem*>(name); }
    // A piece of QML made for one test, over the scene; gone with the pointer. Null (with the
    // component's errors printed) when it cannot be made.
    std::unique_ptr<QQuickItem> makeOverScene(const QByteArray& qml) {
        // Creating the component on the test engine gives it the same import path and the same
        // singletons as the scene.
        QQmlComponent component(m_engine.get());
        component.setData(qml, QUrl());
        // create() returns an unparented object, so the unique_ptr becomes its only owner. It is
        // destroyed when the test's pointer goes out of scope, before cleanup resets the engine.
        std::unique_ptr<QQuickItem> made(qobject_cast<QQuickItem*>(component.create()));
        if (!made) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // Only the visual parent is set, which puts the item into the window's scene graph without
        // giving ownership to the window.
        made->setParentItem(m_window->contentItem());
        return made;
    }

private Q_SLOTS:
    void initTestCase() {
        // Returns the family names that were loaded. Each of the kit's four families must be among
        // them.
        const QStringList families = KitSetup::loadFonts();
        QVERIFY(families.contains(KitSetup::bodyFamily));
        QVERIFY(families.contains(KitSetup::displayFamily));
        QVERIFY(families.contains(KitSetup::iconFamily));
        QVERIFY(families.contains(KitSetup::filledIconFamily));
    }

    void init() {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // The resource prefix under which the engine looks for the kit module's QML.
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData(scene);
        // A scene that fails to compile leaves no root object, so this catches QML errors before
        // any test runs.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // Simulated input is sent only once the window is exposed; before that, clicks may not be
        // delivered.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Escape closes popups through a shortcut, which needs the window to be active.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup() {
        // Destroying the engine takes the window with it, so the pointer is nulled to avoid
        // leaving it dangling.
        m_engine.reset();
        m_window = nullptr;
    }

    void loadingButtonIgnoresPresses() {
        QQuickItem* button = item("button");
        QVERIFY(button);
        // Scene coordinates of the contentItem equal window coordinates, so this point can go
        // straight to QTest::mouseClick.
        const QPoint centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        button->setProperty("loading", true);
        // Key clicks go to the focused item. Without focus, Space and Return would never reach the
        // button.
        button->forceActiveFocus();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::keyClick(m_window, Qt::Key_Space);
        QTest::keyClick(m_window, Qt::Key_Return);
        // While loading, none of the click, Space or Return reaches onClicked.
        QCOMPARE(m_window->property("presses").toInt(), 0);

        button->setProperty("loading", false);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::keyClick(m_window, Qt::Key_Return);
        // Once loading ends, the click and the Return press each count, which gives 2.
        QCOMPARE(m_window->property("presses").toInt(), 2);

        // With hasAction false, the click is swallowed and the count stays at 2.
        button->setProperty("hasAction", false);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(m_window->property("presses").toInt(), 2);
    }

    // A screen reader's "activate" is the accessibility press action: it must reach the button's
    // action as a click does, and be swallowed the same way while loading.
    void pressActionActivatesTheButton() {
        QQuickItem* button = item("button");
        QVERIFY(button);
        // Queries the button's accessibility node, which must offer the standard press action.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
        QVERIFY(node && node->actionInterface());
        QVERIFY(node->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // QTRY is used because the action may be delivered through the event loop rather than at
        // once.
        QTRY_COMPARE(m_window->property("presses").toInt(), 1);
        button->setProperty("loading", true);
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Flushes any queued delivery so that the unchanged count proves the press was swallowed,
        // not merely delayed.
        QCoreApplication::processEvents();
        QCOMPARE(m_window->property("presses").toInt(), 1);

        // A tappable card, the kit's other pressable control, the same.
        QQuickItem* card = item("card");
        // The string-based SIGNAL macro finds the QML-declared clicked signal by name at run time.
        QSignalSpy cardClicks(card, SIGNAL(clicked()));
        QAccessibleInterface* cardNode = QAccessible::queryAccessibleInterface(card);
        QVERIFY(cardNode && cardNode->actionInterface());
        cardNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(cardClicks.count(), 1);
    }

    void secondToastReplacesFirst() {
        QQuickItem* toast = item("toast");
        QVERIFY(toast);
        // showSuccess is called with a QVariant and showError with a QString. Q_ARG has to match
        // the type each method declares, or invokeMethod does nothing.
        QMetaObject::invokeMethod(toast, "showSuccess", Q_ARG(QVariant, QStringLiteral("Saved")));
        QCOMPARE(toast->property("currentMessage").toString(), QStringLiteral("Saved"));
        // Through the Toasts singleton, as a screen would ask.
        QMetaObject::invokeMethod(singleton("toasts"), "showError",
                                  Q_ARG(QString, QStringLiteral("Failed")));
        // A second message, sent through the singleton, replaces the first in the same toast: it
        // stays shown, and both its text and its kind change.
        QCOMPARE(toast->property("shown").toBool(), true);
        QCOMPARE(toast->property("currentMessage").toString(), QStringLiteral("Failed"));
        QCOMPARE(toast->property("currentKind").toString(), QStringLiteral("error"));
    }

    void darkBadgeUsesDarkSecondary() {
        QObject* theme = singleton("theme");
        QVERIFY(theme);
        QQuickItem* badge = item("badge");
        // The light tone of the success variant. The dark tone is checked with QTRY because the
        // tone follows the theme through a binding.
        QCOMPARE(badge->property("tone").value<QColor>(), QColor(QStringLiteral("#7A9B57")));
        theme->setProperty("dark", true);
        QTRY_COMPARE(badge->property("tone").value<QColor>(), QColor(QStringLiteral("#B2D18C")));
        // Switches back to light, which also confirms that the tone returns to its light value.
        theme->setProperty("dark", false);
        QTRY_COMPARE(badge->property("tone").value<QColor>(), QColor(QStringLiteral("#7A9B57")));
    }

    // Every colour role of the dark theme is set, and the text-on colours are readable, not black.
    void darkThemeColoursAreNotBlack() {
        QObject* theme = singleton("theme");
        theme->setProperty("dark", true);
        // The scheme map has one entry per colour role. More than 30 entries are required, and
        // each must hold a valid colour.
        const QVariantMap scheme = theme->property("scheme").toMap();
        QVERIFY(scheme.size() > 30);
        for (auto it = scheme.cbegin(); it != scheme.cend(); ++it) {
            const QColor color = it.value().value<QColor>();
            QVERIFY2(color.isValid(), qPrintable(it.key()));
            // Shadow and scrim are left out of the not-black check only; the validity check above
            // still applies to them.
            if (it.key() == QLatin1String("shadow") || it.key() == QLatin1String("scrim")) {
                continue;
            }
            QVERIFY2(color != QColor(Qt::black), qPrintable(it.key()));
            // Each role is also a property of the theme, under the same name.
            QTRY_COMPARE_WITH_TIMEOUT(
                theme->property(it.key().toLatin1().constData()).value<QColor>(), color, 2000);
        }
        // A lightness above zero rules out pure black for these foreground roles.
        for (const char* role : {"textOnPrimary", "textOnSurface", "textOnSecondaryContainer",
                                 "textOnInverseSurface", "textOnError"}) {
            QVERIFY2(theme->property(role).value<QColor>().lightnessF() > 0.0, role);
        }
        // Resets dark mode so the remaining steps of the run start from the light theme.
        theme->setProperty("dark", false);
    }

    void reducedMotionStillsTheSkeleton() {
        QObject* theme = singleton("theme");
        QQuickItem* skeleton = item("skeleton");
        // Shimmering needs the skeleton to be active and reduced motion to be off. The synchronous
        // checks show that the binding updates at once.
        QVERIFY(skeleton->property("shimmering").toBool());
        theme->setProperty("reducedMotion", true);
        QVERIFY(!skeleton->property("shimmering").toBool());
        theme->setProperty("reducedMotion", false);
        QVERIFY(skeleton->property("shimmering").toBool());
        // Turning the skeleton inactive also stops the shimmer, even with reduced motion off.
        skeleton->setProperty("active", false);
        QVERIFY(!skeleton->property("shimmering").toBool());
    }

    // The shimmer is drawn through textures as large as the skeleton: they exist only while it
    // loads, not for the rest of a screen's life.
    void idleSkeletonHoldsNoTextures() {
        QQuickItem* skeleton = item("skeleton");
        // Counts descendant ShaderEffectSource items at any depth. inherits() walks the
        // meta-object chain, so subclasses count too.
        const auto layers = [skeleton] {
            int count = 0;
            for (QQuickItem* found : skeleton->findChildren<QQuickItem*>()) {
                count += found->inherits("QQuickShaderEffectSource") ? 1 : 0;
            }
            return count;
        };
        skeleton->setProperty("active", true);
        // QTRY is used because the layers may appear or disappear a few frames after active
        // changes.
        QTRY_VERIFY(layers() > 0);
        skeleton->setProperty("active", false);
        QTRY_COMPARE(layers(), 0);
        // Reactivating has to create the layers again; they are not kept from the first pass.
        skeleton->setProperty("active", true);
        QTRY_VERIFY(layers() > 0);
    }

    // While loading, the content is drawn as shapes and is not live; afterwards it is again.
    void skeletonTakesNoInputAndOutlinesItsContent() {
        QQuickItem* skeleton = item("formSkeleton");
        QQuickItem* button = item("skeletonButton");
        QQuickItem* title = item("skeletonTitle");
        QQuickItem* spacer = item("skeletonSpacer");
        QVERIFY(skeleton && button && title && spacer);
        // Maps a child's own rectangle into the skeleton's coordinates, which are the coordinates
        // the shapes list uses.
        const auto boxIn = [skeleton](QQuickItem* child) {
            return child->mapRectToItem(skeleton, QRectF(0, 0, child->width(), child->height()));
        };
        // Turns the skeleton's shapes property, a list of maps with x, y, width and height, into
        // rectangles.
        const auto shapes = [skeleton] {
            QList<QRectF> rects;
            for (const QVariant& shape : skeleton->property("shapes").toList()) {
                const QVariantMap map = shape.toMap();
                rects.append(QRectF(map["x"].toReal(), map["y"].toReal(), map["width"].toReal(),
                                    map["height"].toReal()));
            }
            return rects;
        };
        // Returns the first shape that lies wholly inside the title's box, or an empty rectangle
        // if none does.
        const auto titleShape = [&]() -> QRectF {
            const QRectF box = boxIn(title);
            for (const QRectF& rect : shapes()) {
                if (box.contains(rect)) {
                    return rect;
                }
            }
            return {};
        };

        // A point 10 units down the button, so the click lands inside it whatever its height.
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, 10)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
        button->forceActiveFocus();
        // The skeleton must refuse focus to its content while it is loading, so the Space below
        // reaches nothing.
        QVERIFY(!button->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Space);
        QCOMPARE(m_window->property("skeletonPresses").toInt(), 0);

        // Assistive technology hears the label and cannot reach the placeholders.
        const auto reachable = [skeleton] {
            QStringList names;
            const std::function<void(QAccessibleInterface*)> walk =
                [&](QAccessibleInterface* node) {
                    for (int i = 0; node && i < node->childCount(); ++i) {
                        QAccessibleInterface* child = node->child(i);
                        if (child) {
                            names.append(child->text(QAccessible::Name));
                            walk(child);
                        }
                    }
                };
            walk(QAccessible::queryAccessibleInterface(skeleton));
            return names;
        };
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(skeleton);
        QVERIFY(announced);
        // While loading, the skeleton's label is its accessible name.
        QCOMPARE(announced->text(QAccessible::Name), QStringLiteral("Loading form"));
        QCOMPARE(reachable(), QStringList());

        // The button's frame, the painted part of the title (not its whole width), nothing for
        // the empty spacer.
        const QRectF buttonBox = boxIn(button);
        // Only the left edge and the width are compared, each within 1 unit. The vertical extent
        // of the button's shape is not checked.
        const auto hasButtonFrame = [&] {
            const QList<QRectF> drawn = shapes();
            return std::any_of(drawn.cbegin(), drawn.cend(), [&](const QRectF& rect) {
                return qAbs(rect.left() - buttonBox.left()) < 1 &&
                       qAbs(rect.width() - buttonBox.width()) < 1;
            });
        };
        QTRY_VERIFY(hasButtonFrame());
        // The title's shape is as wide as its painted text. For "Title" that is less than half of
        // the item's 240 units.
        QCOMPARE(titleShape().width(), title->property("contentWidth").toReal());
        QVERIFY(titleShape().width() < title->width() / 2);
        for (const QRectF& rect : shapes()) {
            // The spacer's box is shrunk by 1 unit at the top and at the bottom, so shapes of its
            // neighbours that just meet its edges are not counted.
            QVERIFY(!rect.intersects(boxIn(spacer).adjusted(0, 1, 0, -1)));
        }
        // Drawn: a tint on the title's shape, the plain window in the spacer.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The grabbed image is in device pixels, so scene points are scaled by its device
                // pixel ratio before pixels are read. White is the window's plain background.
                const QImage frame = m_window->grabWindow();
                const QPointF inTitle =
                    skeleton->mapToScene(titleShape().center()) * frame.devicePixelRatio();
                const QPointF inSpacer =
                    skeleton->mapToScene(boxIn(spacer).center()) * frame.devicePixelRatio();
                return frame.pixelColor(inTitle.toPoint()) != QColor(Qt::white) &&
                       frame.pixelColor(inSpacer.toPoint()) == QColor(Qt::white);
            }(),
            2000);

        // A longer title moves the shape's end with it.
        title->setProperty("text", QStringLiteral("A much longer title"));
        // The shape follows the new contentWidth after the text changes, rather than keeping its
        // first width.
        QTRY_COMPARE(titleShape().width(), title->property("contentWidth").toReal());

        skeleton->setProperty("active", false);
        // Once inactive, the skeleton draws no shapes, the same click now counts, the accessible
        // name is cleared, and the button can be reached by its text again.
        QTRY_VERIFY(shapes().isEmpty());
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(m_window->property("skeletonPresses").toInt(), 1);
        QCOMPARE(announced->text(QAccessible::Name), QString());
        QVERIFY(reachable().contains(QStringLiteral("Go")));
    }

    // A tappable card lifts by 2 units under the pointer: animated, or at once with reduced motion.
    void cardLiftFollowsReducedMotion() {
        QObject* theme = singleton("theme");
        QQuickItem* card = item("card");
        QQuickItem* frame = card->findChild<QQuickItem*>("cardFrame");
        QVERIFY(frame);
        // The middle of the 200 by 100 card. The outside point lies well below and to the left of
        // it.
        const QPoint inside = card->mapToScene(QPointF(100, 50)).toPoint();
        const QPoint outside(5, 470);

        QTest::mouseMove(m_window, inside);
        QTRY_VERIFY(card->property("hovered").toBool());
        // The lift is animated, so both the lift and the settle are waited for with QTRY.
        QTRY_COMPARE(frame->y(), -2.0);
        QTest::mouseMove(m_window, outside);
        QTRY_COMPARE(frame->y(), 0.0);

        theme->setProperty("reducedMotion", true);
        QTest::mouseMove(m_window, inside);
        QTRY_VERIFY(card->property("hovered").toBool());
        // With reduced motion, the offset is already final when hover is reported, so a plain
        // QCOMPARE is enough.
        QCOMPARE(frame->y(), -2.0);
        QTest::mouseMove(m_window, outside);
        QTRY_VERIFY(!card->property("hovered").toBool());
        QCOMPARE(frame->y(), 0.0);
        // Restores motion for the remaining steps of the run.
        theme->setProperty("reducedMotion", false);
    }

    // A lifted card covered by another screen settles at once: animating it there would only
    // have the window drawn for frames nobody sees. Shown again under the pointer, it lifts.
    void coveredCardSettlesAtOnce() {
        QQuickItem* page = item("cardPage");
        QQuickItem* card = item("card");
        QQuickItem* frame = card->findChild<QQuickItem*>("cardFrame");
        QVERIFY(page && frame);
        const QPoint inside = card->mapToScene(QPointF(100, 50)).toPoint();
        QTest::mouseMove(m_window, inside);
        QTRY_COMPARE(frame->y(), -2.0);

        // Hiding the parent page clears the hover and resets the frame in the same step, without
        // an animation.
        page->setVisible(false);
        QVERIFY(!card->property("hovered").toBool());
        QCOMPARE(frame->y(), 0.0);

        page->setVisible(true);
        // The pointer has not moved, so hover has to be found again once the page is shown, and
        // the lift is then animated.
        QTRY_VERIFY(card->property("hovered").toBool());
        QTRY_COMPARE(frame->y(), -2.0);
        QTest::mouseMove(m_window, QPoint(5, 470));
        QTRY_COMPARE(frame->y(), 0.0);
    }

    // Cards sharing a face layer have their faces drawn there, under all of the cards, each face
    // following its card: place (mirrored too), lift, opacity and visibility.
    void cardFacesInALayerFollowTheirCards() {
        // A mirrored Row, 300 wide, holding two 120-wide cards spaced 20 apart. The first card
        // lands at 300 - 120 = 180 and the second at 180 - 20 - 120 = 40. The face layer shares
        // the row's origin, so a face's position should equal its card's position.
        const std::unique_ptr<QQuickItem> row = makeOverScene(R"(
import QtQuick
import Tallowmere.Kit
Item {
    x: 300; y: 150; width: 300; height: 120
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Item { objectName: "rowFaces"; id: rowFaces; width: parent.width; height: parent.height }
    Row {
        width: parent.width
        spacing: 20
        AppCard { objectName: "layeredCard"; faceLayer: rowFaces; tappable: true; width: 120; height: 100 }
        AppCard { objectName: "fadedCard"; faceLayer: rowFaces; opacity: 0.5; width: 120; height: 100 }
    }
})");
        QVERIFY(row);
        auto* layer = row->findChild<QQuickItem*>("rowFaces");
        auto* card = row->findChild<QQuickItem*>("layeredCard");
        auto* faded = row->findChild<QQuickItem*>("fadedCard");
        QVERIFY(layer && card && faded);
        auto faceOf = [](QQuickItem* of) { return of->findChild<QQuickItem*>("cardFace"); };
        QQuickItem* face = faceOf(card);
        QVERIFY(face && faceOf(faded));

        // Both faces are moved out of their cards into the shared layer.
        QCOMPARE(face->parentItem(), layer);
        QCOMPARE(faceOf(faded)->parentItem(), layer);
        // The first card stands at the right in a mirrored row; its face with it.
        QCOMPARE(card->x(), 180.0);
        QCOMPARE(face->position(), card->position());
        QCOMPARE(face->size(), card->size());
        QCOMPARE(faceOf(faded)->position(), faded->position());
        // The faded card's 0.5 opacity is carried over to its face, which no longer inherits it
        // from the card.
        QCOMPARE(faceOf(faded)->opacity(), 0.5);

        QTest::mouseMove(m_window, card->mapToScene(QPointF(60, 50)).toPoint());
        // Hovering the first card lifts its face by 2 units inside the layer.
        QTRY_COMPARE(face->y(), -2.0);
        QTest::mouseMove(m_window, QPoint(5, 470));
        QTRY_COMPARE(face->y(), 0.0);

        card->setVisible(false);
        // The face has to follow the card's visibility at once, because it is no longer the card's
        // child.
        QVERIFY(!face->isVisible());
        card->setVisible(true);
        QVERIFY(face->isVisible());

        // A card on its own keeps its face under its content.
        QQuickItem* single = item("card");
        // A card without a face layer keeps its face inside its frame, at the frame's origin.
        QCOMPARE(faceOf(single)->parentItem(), single->findChild<QQuickItem*>("cardFrame"));
        QCOMPARE(faceOf(single)->position(), QPointF());
    }

    // A loading skeleton outlines a card by its face: its shadows, a rim below it, would be slabs
    // over the card's bottom.
    void skeletonOutlinesACardByItsFace() {
        const std::unique_ptr<QQuickItem> root = makeOverScene(R"(
import QtQuick
import Tallowmere.Kit
Item {
    width: 300; height: 200
    AppCard { objectName: "outlinedCard"; x: 20; y: 20; width: 200; height: 120 }
})");
        QVERIFY(root);
        // Calls the outline routine directly on the item tree, with no skeleton around it. The
        // root sits at the contentItem's origin, so the shape is in root coordinates.
        const QList<SkeletonOutline::Shape> shapes = SkeletonOutline::outline(root.get());
        QCOMPARE(shapes.size(), 1);
        // A single shape with exactly the card's geometry, 20, 20, 200 by 120, and no extra shapes
        // for anything drawn around the card.
        QCOMPARE(shapes.first().rect, QRectF(20, 20, 200, 120));
    }

    // A direction icon is flipped in right-to-left layouts only; other icons never are.
    void onlyDirectionIconsFlipInRightToLeft() {
        // LayoutMirroring does not move items placed by x, so both icons keep their positions.
        // Only the content of an icon with mirror set can flip.
        const std::unique_ptr<QQuickItem> root = makeOverScene(R"(
import QtQuick
import Tallowmere.Kit
Item {
    property bool rtl: true
    LayoutMirroring.enabled: rtl
    LayoutMirroring.childrenInherit: true
    AppIcon { objectName: "arrow"; name: "arrow_forward"; mirror: true; x: 10; size: 24 }
    AppIcon { objectName: "plain"; name: "search"; x: 50; size: 24 }
})");
        QVERIFY(root);
        auto* arrow = root->findChild<QQuickItem*>("arrow");
        auto* plain = root->findChild<QQuickItem*>("plain");
        QVERIFY(arrow && plain);
        // Where each icon's own left edge lands.
        const auto leftEdge = [](QQuickItem* icon) { return icon->mapToScene(QPointF()).x(); };

        // Flipped around its own width, the arrow's local origin maps to its right edge: 10 + 24 =
        // 34.
        QCOMPARE(leftEdge(arrow), 10.0 + 24.0);
        QCOMPARE(leftEdge(plain), 50.0);
        root->setProperty("rtl", false);
        // Without right-to-left, the arrow is unflipped again and its origin is back at 10.
        QCOMPARE(leftEdge(arrow), 10.0);
        QCOMPARE(leftEdge(plain), 50.0);
    }

    void textsFollowTheLanguage() {
        // The Texts singleton is a TextsModel, so its C++ methods can be called directly.
        auto* texts = qobject_cast<TextsModel*>(singleton("texts"));
        QVERIFY(texts);
        QQuickItem* button = item("button");
        QCOMPARE(button->property("text").toString(), QStringLiteral("Retry"));
        // The button's text is bound to Texts.s.retry and updates synchronously when the locale
        // changes. The Arabic locale also sets the right-to-left flag.
        texts->setLocale(QStringLiteral("ar"));
        QVERIFY(texts->rightToLeft());
        QCOMPARE(button->property("text").toString(), QStringLiteral("إعادة المحاولة"));
        // Checks the count text for a count of 2 in this locale.
        QCOMPARE(texts->libraryBooksCount(2), QStringLiteral("كتابان في مكتبتك"));
        // Switches back to English so the remaining steps of the run see English texts.
        texts->setLocale(QStringLiteral("en"));
        QCOMPARE(button->property("text").toString(), QStringLiteral("Retry"));
    }

    // Typing filters by label, case-insensitively; a value set from outside resets the text.
    void searchableDropdownFilters() {
        QQuickItem* search = item("search");
        QVERIFY(search);
        auto* field = search->findChild<QQuickItem*>("searchInput");
        QVERIFY(field);
        // "a" matches Cairo, Giza and Alexandria, because case is ignored.
        field->setProperty("text", QStringLiteral("a"));
        QCOMPARE(search->property("filtered").toList().size(), 3);
        // "GI" matches only Giza.
        field->setProperty("text", QStringLiteral("GI"));
        const QVariantList filtered = search->property("filtered").toList();
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(filtered.first().toMap().value("label").toString(), QStringLiteral("Giza"));
        // Setting a value from outside fills the input with that item's label, and the filter then
        // shows the whole list again rather than filtering by that label.
        search->setProperty("value", 3);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Alexandria"));
        QCOMPARE(search->property("filtered").toList().size(), 3);
        // An invalid QVariant clears the value, and the input empties with it.
        search->setProperty("value", QVariant());
        QCOMPARE(field->property("text").toString(), QString());
    }

    // A list that arrives later leaves the field without a choice until the owner sets one; a
    // chosen value can be cleared from the keyboard.
    void dropdownKeepsTheOwnersChoice() {
        QQuickItem* choice = item("choice");
        QVERIFY(choice);
        // The field exposes its inner combo box through the combo property.
        auto* combo = choice->property("combo").value<QQuickItem*>();
        QVERIFY(combo);
        choice->setProperty("model", QVariantList{QVariantMap{{"value", 1}, {"label", "Cairo"}},
                                                  QVariantMap{{"value", 2}, {"label", "Giza"}}});
        // The model is assigned after the field exists. The hint stays in the combo's display
        // text, and the qWait gives any deferred handler time to pick an index before the index is
        // checked.
        QTRY_COMPARE(combo->property("displayText").toString(), QStringLiteral("Pick one"));
        QTest::qWait(50);
        QCOMPARE(combo->property("currentIndex").toInt(), -1);
        choice->setProperty("value", 2);
        QTRY_COMPARE(combo->property("displayText").toString(), QStringLiteral("Giza"));
        combo->forceActiveFocus();
        // Delete on the focused combo only emits cleared. The owner clears the value itself, as
        // the test does next.
        QTest::keyClick(m_window, Qt::Key_Delete);
        QCOMPARE(choice->property("clears").toInt(), 1);
        choice->setProperty("value", QVariant());
        QTRY_COMPARE(combo->property("displayText").toString(), QStringLiteral("Pick one"));
        // Nothing chosen: nothing to clear.
        QTest::keyClick(m_window, Qt::Key_Delete);
        QCOMPARE(choice->property("clears").toInt(), 1);
    }

    void drawerClosesBeforeSwitching() {
        QObject* drawer = m_window->findChild<QObject*>("drawer");
        QVERIFY(drawer);
        // The scene sets no model on the drawer, so these three destinations come from the drawer
        // itself.
        QCOMPARE(drawer->property("model").toList().size(), 3);
        QMetaObject::invokeMethod(drawer, "open");
        QTRY_VERIFY(drawer->property("opened").toBool());
        QMetaObject::invokeMethod(drawer, "select", Q_ARG(QVariant, 2));
        // Checked straight after select: aboutToHide has already fired, and opened is false when
        // destinationSelected fires, so the event has no " while open" suffix.
        QCOMPARE(drawer->property("events").toList(),
                 QVariantList({QStringLiteral("closing"), QStringLiteral("selected 2")}));
        // The drawer becomes invisible only after it has finished hiding, hence QTRY.
        QTRY_VERIFY(!drawer->property("visible").toBool());
    }

    // Markup from the server shows as its characters: as wide as the raw text, not a bold word
    // and an image.
    void serverMarkupShowsAsText() {
        QQuickItem* text = item("serverText");
        QObject* metrics = m_window->findChild<QObject*>("serverTextMetrics");
        QVERIFY(text && metrics);
        // TextMetrics measures the raw string, tags included, in the same font as the text item.
        const qreal raw = metrics->property("advanceWidth").toReal();
        // Confirms the measured string is long enough for the width comparison to mean something.
        QVERIFY(raw > 100);
        // A width within 2 units of the raw string means the tags are shown as characters. NoWrap
        // keeps the text on one line, so lineCount is 1.
        QVERIFY(qAbs(text->property("contentWidth").toReal() - raw) < 2);
        QCOMPARE(text->property("lineCount").toInt(), 1);
    }

    // Escape leaves fullscreen from any control; an open dialog closes first.
    void escapeLeavesFullScreenAnywhere() {
        QObject* dialog = m_window->findChild<QObject*>("dialog");
        m_window->showFullScreen();
        QTRY_VERIFY(m_window->windowStates() & Qt::WindowFullScreen);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The first Escape only closes the open dialog; the window stays fullscreen.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(m_window->windowStates() & Qt::WindowFullScreen);

        // Focuses a text field so that the second Escape is shown to work while a control holds
        // focus.
        item("field")->forceActiveFocus();
        QTRY_VERIFY(m_window->activeFocusItem() != nullptr);
        QTest::keyClick(m_window, Qt::Key_Escape);
        // The scene's FullScreenEscape, bound to this window, handles this Escape.
        QTRY_VERIFY(!(m_window->windowStates() & Qt::WindowFullScreen));
    }

    void confirmDialogAnswers() {
        QObject* dialog = m_window->findChild<QObject*>("dialog");
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Closing with Escape answers with undefined, which the scene records as "nothing".
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());

        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto* confirm = m_window->findChild<QQuickItem*>("dialogConfirm");
        QVERIFY(confirm);
        // Invoking the clicked signal emits it directly, without pointer input or a hit test.
        QMetaObject::invokeMethod(confirm, "clicked");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QMetaObject::invokeMethod(m_window->findChild<QQuickItem*>("dialogCancel"), "clicked");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        const QVariantList answers = m_window->property("answers").toList();
        // The three ways of closing the dialog, in order: Escape, then confirm, then cancel.
        QCOMPARE(answers, QVariantList({QStringLiteral("nothing"), true, false}));
    }
};

// Creates the application object and runs every private slot of the class. The moc output is
// included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestKitControls)
#include "tst_kit_controls_gui.moc"
