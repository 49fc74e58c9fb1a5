#pragma once

#include "core/localization/supported_locale.h"
#include "features/profile/presentation/cubit/edit_profile_cubit.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>

// Gives the edit-profile screen its own EditProfileCubit for the signed-in account, owns it and
// closes it with the screen. Field errors come out as the texts to show, in the language set
// through `language`: a client error key becomes its text, a server message stays as it is.
class EditProfileCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // False when nobody was signed in as the screen was made: there is no form.
    Q_PROPERTY(bool hasAccount READ hasAccount CONSTANT)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(EditProfileStatus::Kind status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY stateChanged)
    // The values the form opens with.
    Q_PROPERTY(QString initialName READ initialName CONSTANT)
    Q_PROPERTY(QString initialUsername READ initialUsername CONSTANT)
    Q_PROPERTY(QString initialEmail READ initialEmail CONSTANT)
    // Form field key → text shown under that field.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    Q_PROPERTY(bool hasGeneralError READ hasGeneralError NOTIFY stateChanged)
    Q_PROPERTY(int generalErrorKind READ generalErrorKind NOTIFY stateChanged)
    Q_PROPERTY(QString generalErrorMessage READ generalErrorMessage NOTIFY stateChanged)
public:
    explicit EditProfileCubitHost(QObject* parent = nullptr);
    // For tests: a cubit made elsewhere (null: nobody signed in).
    explicit EditProfileCubitHost(std::unique_ptr<EditProfileCubit> cubit,
                                  QObject* parent = nullptr);
    ~EditProfileCubitHost() override;

    [[nodiscard]] EditProfileCubit* cubit() const { return m_cubit.get(); }
    [[nodiscard]] bool hasAccount() const { return m_cubit != nullptr; }
    [[nodiscard]] QString language() const { return SupportedLocales::name(m_locale); }
    void setLanguage(const QString& language);
    [[nodiscard]] EditProfileStatus::Kind status() const;
    [[nodiscard]] bool submitting() const {
        return status() == EditProfileStatus::Kind::Submitting;
    }
    [[nodiscard]] QString initialName() const { return m_initial.name; }
    [[nodiscard]] QString initialUsername() const { return m_initial.username; }
    [[nodiscard]] QString initialEmail() const { return m_initial.email; }
    [[nodiscard]] QVariantMap errors() const { return m_errors; }
    [[nodiscard]] bool hasGeneralError() const;
    [[nodiscard]] int generalErrorKind() const;
    [[nodiscard]] QString generalErrorMessage() const;

    Q_INVOKABLE void nameChanged(const QString& text);
    Q_INVOKABLE void usernameChanged(const QString& text);
    Q_INVOKABLE void emailChanged(const QString& text);
    Q_INVOKABLE void oldPasswordChanged(const QString& text);
    Q_INVOKABLE void passwordChanged(const QString& text);
    Q_INVOKABLE void confirmPasswordChanged(const QString& text);
    Q_INVOKABLE void submit();

    // The text of a field error value: a client error key's text, or the server's message.
    [[nodiscard]] static QString errorText(const QString& value, SupportedLocale locale);

Q_SIGNALS:
    void languageChanged();
    void stateChanged();
    void errorsChanged();
    // The edit was saved: the screen says so and leaves.
    void saved();

private:
    void takeState();

    std::unique_ptr<EditProfileCubit> m_cubit;
    EditProfileState m_initial;
    SupportedLocale m_locale = SupportedLocale::en;
    QVariantMap m_errors;
    EditProfileStatus::Kind m_lastStatus = EditProfileStatus::Kind::Editing;
};
