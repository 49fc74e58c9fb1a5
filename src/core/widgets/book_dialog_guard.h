#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether the no-content dialog is showing anywhere in the process, so that two cards whose
// books become unavailable together show one dialog.
class BookDialogGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool contentUnavailableShowing MEMBER m_showing NOTIFY changed)
public:
    using QObject::QObject;

    // True when the caller may show the dialog (and now owns the flag).
    Q_INVOKABLE bool tryBegin() {
        if (m_showing) {
            return false;
        }
        m_showing = true;
        Q_EMIT changed();
        return true;
    }
    Q_INVOKABLE void end() {
        m_showing = false;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool m_showing = false;
};
