/*
 * Gives a loading-skeleton item its own accessible interface through a factory that is installed
 * the first time any frame is constructed. The interface keeps no state and reads the frame's
 * properties on every query. While active, the frame reports as a busy animation named by the
 * label and has no children. Otherwise it is a pane whose single child is the content item.
 * Setters store the value and emit the property signal, and when assistive technology is running
 * they also post a name or state event so screen readers notice the switch.
 */
#include "core/widgets/skeleton_frame.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

namespace {

class SkeletonAccessible : public QAccessibleObject {
public:
    explicit SkeletonAccessible(SkeletonFrame* frame)
        : QAccessibleObject(frame) {}

    [[nodiscard]] SkeletonFrame* frame() const { return static_cast<SkeletonFrame*>(object()); }
    // Content counts only while the frame is inactive. Returning null while active is what makes
    // childCount, child, indexOfChild and childAt hide the placeholders.
    [[nodiscard]] QQuickItem* shownContent() const {
        return frame()->active() ? nullptr : frame()->content();
    }

    [[nodiscard]] QWindow* window() const override { return frame()->window(); }

    // Global screen box: the frame's scene origin mapped through the window, with its width and
    // height truncated to int. It is empty when the frame has no window or is hidden.
    [[nodiscard]] QRect rect() const override {
        QQuickWindow* window = frame()->window();
        if (!window || !frame()->isVisible()) {
            return {};
        }
        const QPointF origin = frame()->mapToScene(QPointF(0, 0));
        return {window->mapToGlobal(origin.toPoint()),
                QSize(int(frame()->width()), int(frame()->height()))};
    }

    [[nodiscard]] QAccessible::Role role() const override {
        return frame()->active() ? QAccessible::Animation : QAccessible::Pane;
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        QQuickWindow* window = frame()->window();
        if (!window || !window->isVisible() || !frame()->isVisible()) {
            state.invisible = true;
        }
        state.busy = frame()->active();
        return state;
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && frame()->active() ? frame()->label() : QString();
    }

    // The nearest ancestor that lists the frame among its children, or the window.
    [[nodiscard]] QAccessibleInterface* parent() const override {
        QQuickWindow* window = frame()->window();
        for (QQuickItem* up = frame()->parentItem(); up != nullptr; up = up->parentItem()) {
            // Reaching the window's content item means no ancestor item claimed the frame, so the
            // window itself is taken as the parent.
            if (window && up == window->contentItem()) {
                return QAccessible::queryAccessibleInterface(window);
            }
            QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(up);
            // An ancestor is returned only if its own child list names this frame, so parent and
            // child links agree in both directions. Items whose interfaces do not list the frame
            // are passed over.
            if (candidate && candidate->indexOfChild(this) >= 0) {
                return candidate;
            }
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    [[nodiscard]] int childCount() const override { return shownContent() ? 1 : 0; }

    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        QQuickItem* content = shownContent();
        return index == 0 && content ? QAccessible::queryAccessibleInterface(content) : nullptr;
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        QQuickItem* content = shownContent();
        return content && child && child->object() == content ? 0 : -1;
    }

    // Only the single content child can be hit, and only when its own rect contains the point.
    // While active there is nothing to hit.
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* only = child(0);
        return only && only->rect().contains(x, y) ? only : nullptr;
    }
};

QAccessibleInterface* skeletonAccessibleFactory(const QString& /*className*/, QObject* object) {
    if (auto* frame = qobject_cast<SkeletonFrame*>(object)) {
        return new SkeletonAccessible(frame);
    }
    return nullptr;
}

} // namespace

SkeletonFrame::SkeletonFrame(QQuickItem* parent)
    : QQuickItem(parent) {
    // Before any interface of a frame can have been asked for.
    static const bool installed = [] {
        QAccessible::installFactory(skeletonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void SkeletonFrame::setActive(bool active) {
    if (m_active == active) {
        return;
    }
    m_active = active;
    Q_EMIT activeChanged();
    // Name changes along with activity because text() returns the label only while active.
    announce(QAccessible::NameChanged);
    announce(QAccessible::StateChanged);
}

void SkeletonFrame::setLabel(const QString& label) {
    if (m_label == label) {
        return;
    }
    m_label = label;
    Q_EMIT labelChanged();
    announce(QAccessible::NameChanged);
}

void SkeletonFrame::setContent(QQuickItem* content) {
    if (m_content == content) {
        return;
    }
    m_content = content;
    Q_EMIT contentChanged();
}

void SkeletonFrame::announce(int event) {
    if (!QAccessible::isActive()) {
        return;
    }
    // A state change reports only busy as changed, because busy is the one state flag that active
    // toggles.
    if (event == QAccessible::StateChanged) {
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent stateEvent(this, changed);
        QAccessible::updateAccessibility(&stateEvent);
        return;
    }
    QAccessibleEvent plain(this, static_cast<QAccessible::Event>(event));
    QAccessible::updateAccessibility(&plain);
}
