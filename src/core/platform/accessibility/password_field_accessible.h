#pragma once

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>

class QQuickItem;

// What a screen reader gets for a Qt Quick text input. Qt 6.4's own interface hands a password
// field's text to any accessibility client in the clear; this one answers one mask character per
// typed character while the field hides its text, says "password" through its state then, and
// reads like Qt's own otherwise. Its name, place, children and focus action are what Qt Quick
// gives every item, built from public API because Qt's own item interface is not.
class PasswordFieldAccessible final : public QAccessibleObject,
                                      public QAccessibleTextInterface,
                                      public QAccessibleActionInterface {
public:
    explicit PasswordFieldAccessible(QQuickItem* field);

    // Installs the factory that gives every accessible text input this interface. All of them:
    // Qt makes an item's interface as soon as QML sets one of its Accessible properties, before
    // the field's echo mode is set, and keeps it for the item's life; so the interface decides
    // at each question whether the text is hidden. Safe to call more than once.
    static void install();
    // Whether this item is one the factory covers.
    [[nodiscard]] static bool covers(const QObject* object);

    // QAccessibleInterface
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QString text(QAccessible::Text kind) const override;
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface: the shown text is the mask while the field hides its text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    [[nodiscard]] int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    [[nodiscard]] int cursorPosition() const override;
    void setCursorPosition(int position) override;
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleActionInterface: a screen reader moves the focus into the field.
    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;

    // The text a client may read: the mask while hidden, the text once the user reveals it.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool hidesText() const;

private:
    [[nodiscard]] QQuickItem* item() const;
    [[nodiscard]] QList<QQuickItem*> accessibleChildren() const;
    [[nodiscard]] QVariant attached(const char* property) const;
};
