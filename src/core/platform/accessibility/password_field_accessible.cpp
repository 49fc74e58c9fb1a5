/*
 * Supplies its own accessibility interface for Qt Quick TextInput items that have an Accessible
 * attached object not marked ignored; it is installed as a factory that is asked ahead of Qt
 * Quick's. It reads the field through QObject properties and invokable methods. As the value it
 * reports only the text as it is shown: plain, empty, or one mask character per typed character.
 * Its place in the tree follows Qt Quick's: the parent is the nearest ancestor with an interface,
 * or the window once the content item is reached. Children are collected by passing through items
 * that have no interface.
 */
#include "core/platform/accessibility/password_field_accessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

// TextInput.echoMode values (Normal, NoEcho, Password, PasswordEchoOnEdit).
constexpr int echoNormal = 0;
constexpr int echoNoEcho = 1;
// The mask character used when passwordCharacter is empty.
const QChar fallbackMask(0x2022);

// The Accessible attached object Qt Quick gives an item once QML names it, its role or any other
// of its properties; attached objects are children of their item. An item without one is not
// offered to screen readers at all, so neither is it here.
QObject* accessibleAttached(const QObject* item) {
    // Only direct children are searched.
    for (QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached")) {
            return child;
        }
    }
    return nullptr;
}

// Asked before Qt Quick's own factory (the last installed is asked first).
QAccessibleInterface* passwordFieldFactory(const QString& /*className*/, QObject* object) {
    // Returning nullptr lets the next factory handle the object.
    if (!PasswordFieldAccessible::covers(object)) {
        return nullptr;
    }
    return new PasswordFieldAccessible(qobject_cast<QQuickItem*>(object));
}

// The accessible items under `item`, as Qt Quick lists an item's children: an item without an
// interface of its own is passed through to its children.
void collectAccessible(QQuickItem* item, QList<QQuickItem*>& found) {
    for (QQuickItem* child : item->childItems()) {
        // queryAccessibleInterface builds interfaces on demand through the installed factories, so
        // password fields found here are also served by this class.
        if (QAccessible::queryAccessibleInterface(child) != nullptr) {
            found << child;
        } else {
            collectAccessible(child, found);
        }
    }
}

} // namespace

PasswordFieldAccessible::PasswordFieldAccessible(QQuickItem* field)
    : QAccessibleObject(field) {}

void PasswordFieldAccessible::install() {
    // The static initializer runs only once, so repeated install() calls register the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(&passwordFieldFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

bool PasswordFieldAccessible::covers(const QObject* object) {
    if (object == nullptr || !object->inherits("QQuickTextInput")) {
        return false;
    }
    const QObject* attached = accessibleAttached(object);
    return attached != nullptr && !attached->property("ignored").toBool();
}

QQuickItem* PasswordFieldAccessible::item() const {
    return qobject_cast<QQuickItem*>(object());
}

QVariant PasswordFieldAccessible::attached(const char* property) const {
    const QObject* field = object();
    // object() is null once the item has been destroyed, so every reader checks it.
    const QObject* properties = field ? accessibleAttached(field) : nullptr;
    return properties ? properties->property(property) : QVariant();
}

bool PasswordFieldAccessible::hidesText() const {
    const QObject* field = object();
    // Any mode other than Normal counts as hiding, PasswordEchoOnEdit included.
    return field && field->property("echoMode").toInt() != echoNormal;
}

QString PasswordFieldAccessible::shownText() const {
    const QObject* field = object();
    if (!field) {
        return {};
    }
    QString text = field->property("text").toString();
    const int echo = field->property("echoMode").toInt();
    if (echo == echoNormal) {
        return text;
    }
    if (echo == echoNoEcho) {
        return {};
    }
    // PasswordEchoOnEdit also ends here, so the value stays masked. Only the first character of
    // passwordCharacter is used: "abc" with "*" gives "***", and with an empty passwordCharacter
    // gives three fallbackMask characters.
    const QString mask = field->property("passwordCharacter").toString();
    return QString(text.size(), mask.isEmpty() ? fallbackMask : mask.front());
}

// ---- place in the tree -------------------------------------------------------------------------

QAccessibleInterface* PasswordFieldAccessible::parent() const {
    QQuickItem* field = item();
    if (!field) {
        return nullptr;
    }
    QQuickWindow* window = field->window();
    QQuickItem* root = window ? window->contentItem() : nullptr;
    // The walk starts at the field's parent, never at the field itself.
    for (QQuickItem* up = field->parentItem(); up; up = up->parentItem()) {
        if (up == root) {
            // Reaching the window's content item answers with the window's interface; the content
            // item itself is never returned.
            return QAccessible::queryAccessibleInterface(window);
        }
        if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(up)) {
            return found;
        }
    }
    // An item outside any window, or in a chain that never reaches the content item, has no parent
    // here.
    return nullptr;
}

QList<QQuickItem*> PasswordFieldAccessible::accessibleChildren() const {
    // Rebuilt on every call, so child(), childCount() and indexOfChild() always agree on the
    // current tree.
    QList<QQuickItem*> found;
    if (QQuickItem* field = item()) {
        collectAccessible(field, found);
    }
    return found;
}

QAccessibleInterface* PasswordFieldAccessible::child(int index) const {
    const QList<QQuickItem*> children = accessibleChildren();
    // An index outside the range gives nullptr.
    return index >= 0 && index < children.size()
               ? QAccessible::queryAccessibleInterface(children.at(index))
               : nullptr;
}

int PasswordFieldAccessible::childCount() const {
    return static_cast<int>(accessibleChildren().size());
}

int PasswordFieldAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) {
        return -1;
    }
    // An object not among the children gives -1.
    return static_cast<int>(
        accessibleChildren().indexOf(qobject_cast<QQuickItem*>(child->object())));
}

QAccessibleInterface* PasswordFieldAccessible::childAt(int x, int y) const {
    for (QQuickItem* child : accessibleChildren()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(child);
        // Both rectangles are in screen coordinates; where children overlap, the first in list
        // order wins.
        if (node && node->rect().contains(x, y)) {
            return node;
        }
    }
    return nullptr;
}

QWindow* PasswordFieldAccessible::window() const {
    QQuickItem* field = item();
    return field ? field->window() : nullptr;
}

QRect PasswordFieldAccessible::rect() const {
    QQuickItem* field = item();
    if (!field || !field->window()) {
        return {};
    }
    const QPointF topLeft = field->mapToGlobal(QPointF(0, 0));
    // Position is mapped to the screen and the size is rounded: 120.4 × 30.6 gives 120 × 31.
    return {topLeft.toPoint(), QSize(qRound(field->width()), qRound(field->height()))};
}

// ---- what it is --------------------------------------------------------------------------------

QString PasswordFieldAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        return attached("name").toString();
    case QAccessible::Description:
        return attached("description").toString();
    case QAccessible::Value:
        return shownText();
    default:
        return {};
    }
}

QAccessible::Role PasswordFieldAccessible::role() const {
    return QAccessible::EditableText;
}

QAccessible::State PasswordFieldAccessible::state() const {
    QAccessible::State state;
    QQuickItem* field = item();
    if (!field) {
        state.invisible = true;
        return state;
    }
    const QQuickWindow* window = field->window();
    // The field is reported invisible when it has no window, the window is hidden, the item is
    // hidden, or its opacity is near zero.
    if (!window || !window->isVisible() || !field->isVisible() || qFuzzyIsNull(field->opacity())) {
        state.invisible = true;
    }
    const bool readOnly = field->property("readOnly").toBool();
    state.readOnly = readOnly;
    state.editable = !readOnly;
    state.selectableText = true;
    state.focusable = field->activeFocusOnTab();
    state.focused = field->hasActiveFocus();
    state.passwordEdit = hidesText();
    // A disabled field is never focusable, whatever activeFocusOnTab says.
    if (!field->isEnabled()) {
        state.focusable = false;
        state.disabled = true;
    }
    return state;
}

void* PasswordFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Only the text and action interfaces are offered; any other type gives nullptr.
    switch (type) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::ActionInterface:
        return static_cast<QAccessibleActionInterface*>(this);
    default:
        return nullptr;
    }
}

// ---- text --------------------------------------------------------------------------------------

void PasswordFieldAccessible::selection(int selectionIndex, int* startOffset,
                                        int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    // Outputs are zeroed first, so an unmatched index or a missing field reports 0, 0.
    const QObject* field = object();
    if (!field || selectionIndex != 0) {
        return;
    }
    const int start = field->property("selectionStart").toInt();
    const int end = field->property("selectionEnd").toInt();
    // Equal start and end is only a caret, so it is reported as no selection.
    if (start != end) {
        *startOffset = start;
        *endOffset = end;
    }
}

int PasswordFieldAccessible::selectionCount() const {
    const QObject* field = object();
    return field && field->property("selectionStart").toInt() !=
                        field->property("selectionEnd").toInt()
               ? 1
               : 0;
}

void PasswordFieldAccessible::addSelection(int startOffset, int endOffset) {
    // The field has a single selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void PasswordFieldAccessible::removeSelection(int selectionIndex) {
    if (QObject* field = object(); field && selectionIndex == 0) {
        QMetaObject::invokeMethod(field, "deselect");
    }
}

void PasswordFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (QObject* field = object(); field && selectionIndex == 0) {
        QMetaObject::invokeMethod(field, "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
    }
}

int PasswordFieldAccessible::cursorPosition() const {
    const QObject* field = object();
    return field ? field->property("cursorPosition").toInt() : 0;
}

void PasswordFieldAccessible::setCursorPosition(int position) {
    if (QObject* field = object()) {
        field->setProperty("cursorPosition", position);
    }
}

QString PasswordFieldAccessible::text(int startOffset, int endOffset) const {
    const QString shown = shownText();
    // Offsets apply to the shown text, so a hidden field only ever yields mask characters. With
    // "***" shown, text(1, -1) gives "**", and text(2, 1) gives "" through qMax.
    if (startOffset < 0 || startOffset > shown.size()) {
        return {};
    }
    const int end = endOffset < 0 ? static_cast<int>(shown.size()) : endOffset;
    return shown.mid(startOffset, qMax(0, end - startOffset));
}

int PasswordFieldAccessible::characterCount() const {
    return static_cast<int>(shownText().size());
}

QRect PasswordFieldAccessible::characterRect(int offset) const {
    QQuickItem* field = item();
    if (!field || !field->window()) {
        return {};
    }
    QRectF local;
    // positionToRectangle answers in item coordinates; the rectangle is then moved to screen
    // coordinates.
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, local),
                              Q_ARG(int, offset));
    return QRectF(field->mapToGlobal(local.topLeft()), local.size()).toRect();
}

// TextInput's own hit test takes script arguments, so the nearest caret position is looked for.
int PasswordFieldAccessible::offsetAtPoint(const QPoint& point) const {
    QQuickItem* field = item();
    if (!field || !field->window()) {
        return -1;
    }
    // Only x is compared: every caret position is measured along one line.
    const qreal x = field->mapFromGlobal(QPointF(point)).x();
    const int count = characterCount();
    int best = -1;
    qreal bestDistance = 0;
    // Checks count + 1 caret positions, before and after each character; on equal distances the
    // earlier position wins because the test is strict.
    for (int position = 0; position <= count; ++position) {
        QRectF caret;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, caret),
                                  Q_ARG(int, position));
        const qreal distance = qAbs(caret.x() - x);
        if (best < 0 || distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
    }
    return best;
}

// Scrolling is not supported, so this does nothing.
void PasswordFieldAccessible::scrollToSubstring(int /*startIndex*/, int /*endIndex*/) {}

QString PasswordFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// ---- actions -----------------------------------------------------------------------------------

QStringList PasswordFieldAccessible::actionNames() const {
    // No action is offered when the field is not focusable, which includes a disabled field.
    if (!state().focusable) {
        return {};
    }
    return {QAccessibleActionInterface::setFocusAction()};
}

void PasswordFieldAccessible::doAction(const QString& actionName) {
    QQuickItem* field = item();
    // A disabled field ignores the request even when it is asked by name.
    if (field && actionName == QAccessibleActionInterface::setFocusAction() && field->isEnabled()) {
        field->forceActiveFocus(Qt::OtherFocusReason);
    }
}

QStringList PasswordFieldAccessible::keyBindingsForAction(const QString& /*actionName*/) const {
    return {};
}
