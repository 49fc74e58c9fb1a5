#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Where any screen asks for a toast; the one AppToast host placed in the window shows it.
class ToastCenter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void showSuccess(const QString& message) {
        Q_EMIT requested(QStringLiteral("success"), message);
    }
    Q_INVOKABLE void showError(const QString& message) {
        Q_EMIT requested(QStringLiteral("error"), message);
    }
    Q_INVOKABLE void showInfo(const QString& message) {
        Q_EMIT requested(QStringLiteral("info"), message);
    }

Q_SIGNALS:
    // kind: "success", "error" or "info".
    void requested(const QString& kind, const QString& message);
};
