#pragma once

#include "core/cubit/theme_preference_repository.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Immutable theme state; the mode is dark only for the dark preference.
struct ThemeState {
    Q_GADGET
    QML_VALUE_TYPE(themeState)
    Q_PROPERTY(bool dark READ dark CONSTANT)
    Q_PROPERTY(QString preferenceName READ preferenceName CONSTANT)
public:
    AppThemePreference preference = AppThemePreference::light;

    [[nodiscard]] bool dark() const { return preference == AppThemePreference::dark; }
    [[nodiscard]] QString preferenceName() const {
        return dark() ? QStringLiteral("dark") : QStringLiteral("light");
    }
    bool operator==(const ThemeState&) const = default;
};

// The application-wide theme choice: shown at once, then saved.
class ThemeCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemeState state READ state NOTIFY stateChanged)
public:
    explicit ThemeCubit(std::shared_ptr<ThemePreferenceRepository> repository,
                        QObject* parent = nullptr);
    static ThemeCubit* create(QQmlEngine*, QJSEngine*);

    [[nodiscard]] ThemeState state() const { return m_state; }

    // Returns the save so callers that care (tests) can wait for it.
    QCoro::Task<> setTheme(AppThemePreference preference);
    Q_INVOKABLE void setDark(bool dark);

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<ThemePreferenceRepository> m_repository;
    ThemeState m_state;
};
