#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The drawn shapes of a piece of the visual tree, for a loading skeleton: one box per item that
// draws something (the painted text of a text item, clamped to the item; the whole box of a
// rectangle, image or other drawing item), in `content`'s coordinates and cut by clipping
// ancestors. Boxes that hold other shapes (a card's face, a field's frame) are marked
// `backdrop`, so the skeleton can draw them fainter and keep the lines inside visible; near
// copies of one box are dropped. An item whose `skeletonIgnored` property is true (a card's
// shadow, which shows only as a rim below it) is left out with everything below it.
//
// While `active`, it watches the geometry, visibility and text size of every item it walked and
// walks the tree again once per event-loop turn after any of them changed. Each shape is a map
// {x, y, width, height, radius, text, backdrop}; radius is -1 unless the item has one of
// its own.
class SkeletonOutline : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QVariantList shapes READ shapes NOTIFY shapesChanged)
public:
    struct Shape {
        QRectF rect;
        qreal radius = -1;
        bool text = false;
        bool backdrop = false;

        friend bool operator==(const Shape&, const Shape&) = default;
    };

    explicit SkeletonOutline(QObject* parent = nullptr);
    ~SkeletonOutline() override;

    [[nodiscard]] QQuickItem* content() const { return m_content; }
    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] QVariantList shapes() const;

    void setContent(QQuickItem* content);
    void setActive(bool active);

    // Walks the tree now (normally done on the next turn after a change).
    Q_INVOKABLE void refresh();

    // The shapes below `content` (its own box excluded), without watching anything.
    [[nodiscard]] static QList<Shape> outline(QQuickItem* content);

Q_SIGNALS:
    void contentChanged();
    void activeChanged();
    void shapesChanged();

private Q_SLOTS:
    void scheduleRefresh();

private:
    void stopWatching();
    void restart();

    QPointer<QQuickItem> m_content;
    bool m_active = false;
    bool m_refreshQueued = false;
    QList<Shape> m_shapes;
    QList<QMetaObject::Connection> m_watches;
};
