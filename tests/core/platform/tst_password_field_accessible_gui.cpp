/*
 * Checks what Qt's accessibility API reports for a kit password field and for an ordinary kit text
 * field. One shared window is loaded from an inline QML scene after PasswordFieldAccessible is
 * installed. Keys are typed into the inner text inputs, and the QAccessibleInterface of each input
 * is then queried. Qt Test runs the slots in declaration order, and later tests rely on earlier
 * state: the secret typed in the first test is what the reveal test reads, and the name field
 * takes focus away before the focus action is tried.
 */
#include "core/platform/accessibility/password_field_accessible.h"
#include "core/theme/kit_setup.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

// Links the statically built kit QML module so that the scene's kit import resolves.
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

// Each field has an objectName so form() can find it, and a label so its accessible name can be
// compared.
const QByteArray scene = R"(
import QtQuick
import Tallowmere.Kit

Window {
    width: 640
    height: 360
    visible: true
    Column {
        x: 20; y: 20; width: 400; spacing: 16
        AppPasswordField { objectName: "password"; width: 400; label: "Password" }
        AppTextFormField { objectName: "name"; width: 400; label: "Name" }
    }
}
)";

// Probe text whose characters must never appear in what is read while hidden; every character is
// Latin-1, so typeInto can send it key by key.
const QString secret = QStringLiteral("s3cret-probe");

} // namespace

// What an accessibility client reads from a password field: never the typed text while it is
// hidden, and still the field's name, place, children and focus action.
class TestPasswordFieldAccessible : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Set in initTestCase from the engine's root object; every helper below dereferences it.
    QQuickWindow* m_window = nullptr;

    // Searches the whole window tree by objectName and returns the kit wrapper item, not the text
    // input.
    [[nodiscard]] QQuickItem* form(const char* name) const {
        return m_window->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    // The text input inside a kit field.
    [[nodiscard]] QQuickItem* input(const char* name) const {
        // The kit wrapper exposes its inner text input through the "field" property, and
        // accessibility is queried on that input.
        return form(name)->property("field").value<QQuickItem*>();
    }
    // Reads from offset 0 to characterCount, so the result is whatever the interface chooses to
    // expose; an empty string when the node has no text interface.
    static QString allText(QAccessibleInterface* node) {
        QAccessibleTextInterface* text = node->textInterface();
        return text ? text->text(0, text->characterCount()) : QString();
    }
    // The final comparison expects the field's text to equal exactly what was typed, so each field
    // can be typed into only once while it is empty.
    void typeInto(const char* name, const QString& text) {
        input(name)->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(input(name)->hasActiveFocus());
        for (const QChar c : text) {
            QTest::keyClick(m_window, c.toLatin1());
        }
        QTRY_COMPARE(input(name)->property("text").toString(), text);
    }

private Q_SLOTS:
    void initTestCase() {
        KitSetup::loadFonts();
        // Installing twice must not break the factory; the dynamic_cast in the first test proves
        // it is still in effect.
        PasswordFieldAccessible::install();
        PasswordFieldAccessible::install(); // a second call changes nothing
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData(scene);
        QVERIFY(!m_engine->rootObjects().isEmpty());
        // The scene's root is the Window, so the cast yields the window that the helpers search.
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        // Key clicks and global geometry need an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Destroys the engine, and with it the window, while the application object still exists.
    void cleanupTestCase() { m_engine.reset(); }

    void theTypedTextIsNeverReadWhileHidden() {
        typeInto("password", secret);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(input("password"));
        QVERIFY(node);
        // The password input is served by the installed class, not by Qt Quick's default
        // interface.
        QVERIFY(dynamic_cast<PasswordFieldAccessible*>(node) != nullptr);
        QVERIFY(!PasswordFieldAccessible::covers(form("password")));
        const QString read = allText(node);
        // Masked output keeps the length, 12 characters for the probe, and is one character
        // repeated.
        QCOMPARE(read.size(), secret.size());
        QVERIFY2(read == QString(read.size(), read.front()), qPrintable(read));
        for (const QChar c : secret) {
            QVERIFY2(!read.contains(c), qPrintable(read));
        }
        QCOMPARE(node->textInterface()->characterCount(), secret.size());
        QCOMPARE(node->text(QAccessible::Value), read);
        // Offsets 3 to 6 give 3 characters of the mask, so sub-ranges leak nothing either.
        QCOMPARE(node->textInterface()->text(3, 6), read.mid(3, 3));
        int start = 0;
        int end = 0;
        // Offset 2 holds the 'c' of the secret; a word query around it must return masked text.
        QVERIFY(!node->textInterface()
                     ->textAtOffset(2, QAccessible::WordBoundary, &start, &end)
                     .contains(QLatin1Char('c')));
        // The caret sits after the last typed character, at 12.
        QCOMPARE(node->textInterface()->cursorPosition(), secret.size());
        QCOMPARE(node->role(), QAccessible::EditableText);
        QVERIFY(node->state().passwordEdit);
        QVERIFY(node->state().editable);
        QVERIFY(node->state().focused);
    }

    // Name, place, children and actions are what a screen reader needs to find and use it.
    void itKeepsItsNamePlaceChildrenAndFocusAction() {
        QQuickItem* field = input("password");
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(field);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Password"));
        // Expected rectangle: the input's top-left mapped to global coordinates, with its width
        // and height rounded to whole pixels.
        const QRect expected(field->mapToGlobal(QPointF(0, 0)).toPoint(),
                             QSize(qRound(field->width()), qRound(field->height())));
        QCOMPARE(node->rect(), expected);
        QCOMPARE(node->window(), m_window);

        QAccessibleInterface* parent = node->parent();
        QVERIFY(parent);
        // The parent must list this node as a child and return the same interface at that index.
        QVERIFY(parent->indexOfChild(node) >= 0);
        QCOMPARE(parent->child(parent->indexOfChild(node)), node);

        // The eye button is the field's child, as Qt Quick would list it.
        QStringList children;
        // Each child must report a matching index and parent; names are collected for the failure
        // message.
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            QVERIFY(child);
            QCOMPARE(node->indexOfChild(child), i);
            QCOMPARE(child->parent(), node);
            children << child->text(QAccessible::Name);
        }
        QVERIFY2(children.contains(QStringLiteral("Show password")),
                 qPrintable(children.join(QLatin1String(", "))));

        // Moves focus to the other field so that the action has something to change.
        input("name")->forceActiveFocus();
        QVERIFY(!field->hasActiveFocus());
        QAccessibleActionInterface* actions = node->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
        actions->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_VERIFY(field->hasActiveFocus());
    }

    // Shown on the user's request, the text is read as shown; hidden again, it is covered again.
    void aRevealedPasswordIsReadAsShown() {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(input("password"));
        // The property is set on the wrapper; the same interface object must switch at once,
        // without being queried again.
        form("password")->setProperty("revealed", true);
        QCOMPARE(allText(node), secret);
        QVERIFY(!node->state().passwordEdit);
        form("password")->setProperty("revealed", false);
        // 's' is the first letter of the secret, so it shows up only if the hidden text leaked.
        QVERIFY(!allText(node).contains(QLatin1Char('s')));
        QVERIFY(node->state().passwordEdit);
    }

    // A field that shows its text is read as Qt reads it: its text, not a password.
    void otherFieldsAreReadAsShown() {
        // This field has not been typed into before, so typeInto's equality check holds.
        typeInto("name", QStringLiteral("Mona"));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(input("name"));
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Name"));
        QCOMPARE(allText(node), QStringLiteral("Mona"));
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("Mona"));
        QCOMPARE(node->role(), QAccessible::EditableText);
        QVERIFY(!node->state().passwordEdit);
        int start = -1;
        int end = -1;
        input("name")->setProperty("cursorPosition", 1);
        // select(1, 3) is invoked by name; the text interface must report the same single range.
        QMetaObject::invokeMethod(input("name"), "select", Q_ARG(int, 1), Q_ARG(int, 3));
        QCOMPARE(node->textInterface()->selectionCount(), 1);
        node->textInterface()->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 3);
    }
};

QTEST_MAIN(TestPasswordFieldAccessible)
#include "tst_password_field_accessible_gui.moc"
