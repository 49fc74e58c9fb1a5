#pragma once

#include "core/localization/supported_locale.h"
#include "features/profile/presentation/cubit/profile_avatar_cubit.h"
#include "features/profile/presentation/cubit/profile_cubit.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>

#include <memory>

class AppInfoService;
class LocaleCubit;
class ThemeCubit;

// Gives the profile screen its own ProfileCubit and ProfileAvatarCubit and what the screen
// draws from them. The screen declares one host; the host asks the registry for new state
// holders, owns them and closes them when the screen goes away. Everything a field, a tile or
// a dialog row shows (texts in the interface language set through `language`, kinds, accessible
// names) is decided here; QML only lays it out.
class ProfileCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileCubit* cubit READ cubit CONSTANT)
    // "en" or "ar": the language of the texts below.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(ProfileStatus::Kind kind READ kind NOTIFY profileChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY profileChanged)
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    // The six fields of "About you" in reading order, each {name, label, text, kind, field}:
    // kind a ProfileStatus.FieldKind, field the place to retry (-1 for none).
    Q_PROPERTY(QVariantList aboutFields READ aboutFields NOTIFY aboutFieldsChanged)
    Q_PROPERTY(QUrl avatarSource READ avatarSource NOTIFY avatarChanged)
    // The role's four pictures, each {id, source, selected, accessibleName}.
    Q_PROPERTY(QVariantList avatarOptions READ avatarOptions NOTIFY avatarChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY preferencesChanged)
    Q_PROPERTY(QString themeName READ themeName NOTIFY preferencesChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY preferencesChanged)
    // Rows of the theme and language dialogs, each {value, name, iconName, selected,
    // accessibleName}.
    Q_PROPERTY(QVariantList themeOptions READ themeOptions NOTIFY preferencesChanged)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY preferencesChanged)
    // The installed version, or "—" when it is unknown.
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
public:
    // Width in design units from which "About you" and "Account settings" share a row.
    static constexpr qreal twoColumnWidth = 640;

    explicit ProfileCubitHost(QObject* parent = nullptr);
    // For tests: state holders and services made elsewhere.
    ProfileCubitHost(std::unique_ptr<ProfileCubit> cubit,
                     std::unique_ptr<ProfileAvatarCubit> avatar, std::shared_ptr<ThemeCubit> theme,
                     std::shared_ptr<LocaleCubit> locale, std::shared_ptr<AppInfoService> appInfo,
                     QObject* parent = nullptr);
    ~ProfileCubitHost() override;

    [[nodiscard]] ProfileCubit* cubit() const { return m_cubit.get(); }
    [[nodiscard]] ProfileAvatarCubit* avatarCubit() const { return m_avatar.get(); }
    [[nodiscard]] QString language() const { return SupportedLocales::name(m_locale); }
    void setLanguage(const QString& language);
    [[nodiscard]] ProfileStatus::Kind kind() const { return m_cubit->state().kind; }
    [[nodiscard]] QString fullName() const { return m_cubit->state().profile.fullName; }
    [[nodiscard]] QString username() const { return m_cubit->state().profile.username; }
    [[nodiscard]] QVariantList aboutFields() const { return m_aboutFields; }
    [[nodiscard]] QUrl avatarSource() const;
    [[nodiscard]] QVariantList avatarOptions() const;
    [[nodiscard]] bool dark() const;
    [[nodiscard]] QString themeName() const;
    [[nodiscard]] QString languageName() const;
    [[nodiscard]] QVariantList themeOptions() const;
    [[nodiscard]] QVariantList languageOptions() const;
    [[nodiscard]] QString version() const {
        return m_version.isEmpty() ? text(QStringLiteral("profileVersionUnknown")) : m_version;
    }
    [[nodiscard]] bool signingOut() const { return m_signingOut; }

    Q_INVOKABLE void retry(int field);
    // An id of the role's options; anything else changes nothing.
    Q_INVOKABLE void chooseAvatar(const QString& id);
    // A row's value of `themeOptions` ("light" or "dark") or of `languageOptions`; anything else
    // changes nothing.
    Q_INVOKABLE void chooseTheme(const QString& value);
    Q_INVOKABLE void chooseLanguage(const QString& name);
    // Signs out; `signedOut` follows once it is done.
    Q_INVOKABLE void signOut();
    Q_INVOKABLE [[nodiscard]] static bool isTwoColumn(qreal widthUnits) {
        return widthUnits >= twoColumnWidth;
    }
    // The picture of an avatar id as the screen loads it.
    [[nodiscard]] static QUrl avatarUrl(const QString& assetPath);
    // What one "About you" field shows for a value, in the given language.
    [[nodiscard]] static QString fieldText(const QString& label, const ProfileFieldValue& value,
                                           SupportedLocale locale);

Q_SIGNALS:
    void languageChanged();
    void profileChanged();
    void aboutFieldsChanged();
    void avatarChanged();
    void preferencesChanged();
    void versionChanged();
    void signingOutChanged();
    void signedOut();

private:
    void takeState();
    void rebuildAboutFields();
    [[nodiscard]] QString text(const QString& key) const;
    [[nodiscard]] QString optionName(const QString& name, bool selected) const;

    std::unique_ptr<ProfileCubit> m_cubit;
    std::unique_ptr<ProfileAvatarCubit> m_avatar;
    std::shared_ptr<ThemeCubit> m_theme;
    std::shared_ptr<LocaleCubit> m_localeCubit;
    SupportedLocale m_locale = SupportedLocale::en;
    QVariantList m_aboutFields;
    // "" until read, or when it cannot be read.
    QString m_version;
    bool m_signingOut = false;
};
