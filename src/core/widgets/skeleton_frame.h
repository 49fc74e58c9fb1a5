#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The root of a loading skeleton, as assistive technology sees it: while `active`, an animation
// named `label` with no children, so the placeholders under it are neither read nor reachable;
// otherwise a plain pane whose one child is `contentHolder`. (Marking the content as ignored is not
// enough: an ignored item hands its children up to its parent.)
class SkeletonFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QQuickItem* contentHolder READ content WRITE setContent NOTIFY contentChanged)
public:
    explicit SkeletonFrame(QQuickItem* parent = nullptr);

    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] QQuickItem* content() const { return m_content; }

    void setActive(bool active);
    void setLabel(const QString& label);
    void setContent(QQuickItem* content);

Q_SIGNALS:
    void activeChanged();
    void labelChanged();
    void contentChanged();

private:
    void announce(int event);

    bool m_active = true;
    QString m_label;
    QPointer<QQuickItem> m_content;
};
