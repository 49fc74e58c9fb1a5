/*
 * Declares the language state shown to QML and the singleton that owns it. Each change replaces
 * the whole LocaleState and emits stateChanged, so QML re-reads name and rightToLeft together.
 */
#pragma once

#include "core/cubit/locale_preference_repository.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Immutable language state.
struct LocaleState {
    Q_GADGET
    QML_VALUE_TYPE(localeState)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft CONSTANT)
public:
    // The one stored field: English until the repository loads something else. Both properties are
    // derived from it.
    SupportedLocale locale = SupportedLocale::en;

    [[nodiscard]] QString name() const { return SupportedLocales::name(locale); }
    [[nodiscard]] bool rightToLeft() const { return SupportedLocales::isRightToLeft(locale); }
    bool operator==(const LocaleState&) const = default;
};

// The application-wide language choice: shown at once, then saved. The operating system's
// language is never followed.
class LocaleCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(LocaleState state READ state NOTIFY stateChanged)
public:
    explicit LocaleCubit(std::shared_ptr<LocalePreferenceRepository> repository,
                         QObject* parent = nullptr);
    // The QML singleton factory hands out the registry's instance under C++ ownership, so the QML
    // engine never deletes it.
    static LocaleCubit* create(QQmlEngine*, QJSEngine*);

    [[nodiscard]] LocaleState state() const { return m_state; }

    QCoro::Task<> setLocale(SupportedLocale locale);
    // For QML: "en" or "ar".
    Q_INVOKABLE void setLocaleName(const QString& name);

Q_SIGNALS:
    void stateChanged();

private:
    // Shared with the registry; setLocale copies it for the length of a save.
    std::shared_ptr<LocalePreferenceRepository> m_repository;
    LocaleState m_state;
};
