#pragma once

#include "features/profile/domain/usecases/profile_usecases.h"
#include "features/profile/presentation/cubit/edit_profile_state.h"

#include <QObject>

#include <memory>

// The edit form's state holder: keeps what is typed, normalises and checks it on save, sends
// one request at a time and puts the server's field errors back under their fields.
class EditProfileCubit : public QObject {
    Q_OBJECT
public:
    static inline const QString nameRequired = QStringLiteral("edit_profile.name_required");
    static inline const QString usernameRequired = QStringLiteral("edit_profile.username_required");
    static inline const QString emailRequired = QStringLiteral("edit_profile.email_required");
    static inline const QString emailInvalid = QStringLiteral("edit_profile.email_invalid");
    static inline const QString oldPasswordRequired =
        QStringLiteral("edit_profile.old_password_required");
    static inline const QString passwordTooShort =
        QStringLiteral("edit_profile.password_too_short");
    static inline const QString passwordMismatch = QStringLiteral("edit_profile.password_mismatch");

    EditProfileCubit(std::shared_ptr<UpdateProfileUseCase> updateProfile,
                     const UserAccountEntity& account, QObject* parent = nullptr);
    ~EditProfileCubit() override;

    [[nodiscard]] const EditProfileState& state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }

    void nameChanged(const QString& text);
    void usernameChanged(const QString& text);
    void emailChanged(const QString& text);
    void oldPasswordChanged(const QString& text);
    void passwordChanged(const QString& text);
    void confirmPasswordChanged(const QString& text);
    QCoro::Task<> submit();
    void close();

    // The form's values as they are sent: name trimmed, e-mail trimmed and lower case, user
    // name trimmed, without one leading "@", lower case. Passwords are kept as typed.
    [[nodiscard]] static EditProfileState normalized(EditProfileState state);
    // The failed rules, as field key → client error key.
    [[nodiscard]] static QMap<QString, QString> validate(const EditProfileState& state);
    [[nodiscard]] static bool isValidEmail(const QString& email);

Q_SIGNALS:
    void stateChanged();

private:
    void emitState(EditProfileState state);
    void patch(QString EditProfileState::*field, const QString& text, const QString& key,
               const QString& alsoClear = {});
    void applyFailure(const Failure& failure);

    std::shared_ptr<UpdateProfileUseCase> m_updateProfile;
    EditProfileState m_state;
    bool m_closed = false;
};
