/*
 * Holds the edit form's state and turns it into an update request. Each field setter goes through
 * patch, which replaces one text, drops that field's error and the banner error, and hands the
 * result to emitState. emitState ignores every change after close and any state equal to the
 * current one. submit normalizes and validates a copy of the form, sets Submitting and awaits
 * UpdateProfileUseCase. It then either records Success with the returned account or, in
 * applyFailure, maps the failure's field errors onto form keys.
 */
#include "features/profile/presentation/cubit/edit_profile_cubit.h"

#include "core/utils/app_logger.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString tag = QStringLiteral("PROFILE/edit-cubit");

// API field name → form field.
const QMap<QString, QString>& apiFieldMap() {
    // Both old_password and current_password land on oldPassword, and region_id maps to the form's
    // zone key; a field not listed here counts as unknown in applyFailure.
    static const QMap<QString, QString> map{
        {QStringLiteral("name"), QStringLiteral("name")},
        {QStringLiteral("username"), QStringLiteral("username")},
        {QStringLiteral("email"), QStringLiteral("email")},
        {QStringLiteral("old_password"), QStringLiteral("oldPassword")},
        {QStringLiteral("current_password"), QStringLiteral("oldPassword")},
        {QStringLiteral("password"), QStringLiteral("password")},
        {QStringLiteral("password_confirmation"), QStringLiteral("confirmPassword")},
        {QStringLiteral("country_id"), QStringLiteral("country")},
        {QStringLiteral("city_id"), QStringLiteral("city")},
        {QStringLiteral("region_id"), QStringLiteral("zone")},
        {QStringLiteral("school_id"), QStringLiteral("school")},
    };
    return map;
}

// Empty text becomes nullopt, so an untouched password field travels as absent rather than as an
// empty string.
std::optional<QString> presentText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString idText(const std::optional<qint64>& id) {
    return id ? QString::number(*id) : QStringLiteral("none");
}

} // namespace

EditProfileCubit::EditProfileCubit(std::shared_ptr<UpdateProfileUseCase> updateProfile,
                                   const UserAccountEntity& account, QObject* parent)
    : QObject(parent)
    , m_updateProfile(std::move(updateProfile))
    , m_state(EditProfileState::fromAccount(account)) {
    AppLogger::i(QStringLiteral("Form opened for userId=") + account.id, tag);
}

EditProfileCubit::~EditProfileCubit() {
    close();
}

void EditProfileCubit::close() {
    m_closed = true;
}

void EditProfileCubit::emitState(EditProfileState state) {
    // Equal states are dropped, so stateChanged fires only on a real change; after close nothing
    // is stored or emitted.
    if (m_closed || state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void EditProfileCubit::patch(QString EditProfileState::*field, const QString& text,
                             const QString& key, const QString& alsoClear) {
    EditProfileState next = m_state;
    next.*field = text;
    next.fieldErrors.remove(key);
    // passwordChanged passes confirmPassword here, because a new password can make the
    // confirmation's mismatch error stale.
    if (!alsoClear.isEmpty()) {
        next.fieldErrors.remove(alsoClear);
    }
    // Any edit also clears the banner error.
    next.generalError.reset();
    emitState(std::move(next));
}

void EditProfileCubit::nameChanged(const QString& text) {
    patch(&EditProfileState::name, text, QStringLiteral("name"));
}
void EditProfileCubit::usernameChanged(const QString& text) {
    patch(&EditProfileState::username, text, QStringLiteral("username"));
}
void EditProfileCubit::emailChanged(const QString& text) {
    patch(&EditProfileState::email, text, QStringLiteral("email"));
}
void EditProfileCubit::oldPasswordChanged(const QString& text) {
    patch(&EditProfileState::oldPassword, text, QStringLiteral("oldPassword"));
}
void EditProfileCubit::passwordChanged(const QString& text) {
    patch(&EditProfileState::password, text, QStringLiteral("password"),
          QStringLiteral("confirmPassword"));
}
void EditProfileCubit::confirmPasswordChanged(const QString& text) {
    patch(&EditProfileState::confirmPassword, text, QStringLiteral("confirmPassword"));
}

EditProfileState EditProfileCubit::normalized(EditProfileState state) {
    state.name = state.name.trimmed();
    state.email = state.email.trimmed().toLower();
    QString username = state.username.trimmed();
    if (username.startsWith(QLatin1Char('@'))) {
        username.remove(0, 1);
    }
    state.username = username.toLower();
    return state;
}

bool EditProfileCubit::isValidEmail(const QString& email) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[\w.!#$%&*+/=?^`{|}~-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+\z)"));
    return pattern.match(email).hasMatch();
}

QMap<QString, QString> EditProfileCubit::validate(const EditProfileState& state) {
    QMap<QString, QString> errors;
    if (state.name.isEmpty()) {
        errors.insert(QStringLiteral("name"), nameRequired);
    }
    if (state.username.isEmpty()) {
        errors.insert(QStringLiteral("username"), usernameRequired);
    }
    if (state.email.isEmpty()) {
        errors.insert(QStringLiteral("email"), emailRequired);
    } else if (!isValidEmail(state.email)) {
        errors.insert(QStringLiteral("email"), emailInvalid);
    }
    // Password rules apply only once any of the three password fields has text; all three empty
    // means no password change. With only confirmPassword "x", all three fire: oldPassword is
    // required, password is too short (0 < 8), and the two do not match.
    const bool anyPassword = !state.oldPassword.isEmpty() || !state.password.isEmpty() ||
                             !state.confirmPassword.isEmpty();
    if (anyPassword) {
        if (state.oldPassword.isEmpty()) {
            errors.insert(QStringLiteral("oldPassword"), oldPasswordRequired);
        }
        if (state.password.size() < 8) {
            errors.insert(QStringLiteral("password"), passwordTooShort);
        }
        if (state.confirmPassword != state.password) {
            errors.insert(QStringLiteral("confirmPassword"), passwordMismatch);
        }
    }
    // Place ids are not checked: the request leaves out the ones the account lacks, so an
    // account with an incomplete location can still change its name or password.
    return errors;
}

QCoro::Task<> EditProfileCubit::submit() {
    // A second tap while a request is pending returns without touching state.
    if (m_state.status == EditProfileStatus::Kind::Submitting) {
        AppLogger::w(QStringLiteral("Duplicate save ignored while request is in flight"), tag);
        co_return;
    }
    if (m_closed) {
        co_return;
    }
    // Validation and the request both use this normalized copy, and it replaces the typed values
    // once it is emitted below.
    EditProfileState form = normalized(m_state);
    AppLogger::i(QStringLiteral("Save tapped; locationIds=") + idText(form.countryId) +
                     QLatin1Char(',') + idText(form.cityId) + QLatin1Char(',') +
                     idText(form.zoneId) + QLatin1Char(',') + idText(form.schoolId),
                 tag);
    const QMap<QString, QString> errors = validate(form);
    if (!errors.isEmpty()) {
        AppLogger::w(QStringLiteral("Client validation blocked request; fields=") +
                         QStringList(errors.keys()).join(QLatin1Char(',')),
                     tag);
        form.fieldErrors = errors;
        form.generalError.reset();
        emitState(std::move(form));
        co_return;
    }
    AppLogger::i(QStringLiteral("Client validation passed; dispatching update request"), tag);
    // Submitting is emitted before the request, so the duplicate-tap guard above sees it at once.
    form.status = EditProfileStatus::Kind::Submitting;
    form.fieldErrors.clear();
    form.generalError.reset();
    emitState(form);

    EditProfileParams params{.name = form.name,
                             .email = form.email,
                             .username = form.username,
                             .countryId = form.countryId,
                             .cityId = form.cityId,
                             .regionId = form.zoneId,
                             .schoolId = form.schoolId,
                             .oldPassword = presentText(form.oldPassword),
                             .password = presentText(form.password),
                             .passwordConfirmation = presentText(form.confirmPassword)};
    // The cubit may be destroyed while the request is pending: QPointer detects that, and !self is
    // checked before m_closed is read. The local shared_ptr copy keeps the use case alive across
    // the await.
    QPointer<EditProfileCubit> self(this);
    auto useCase = m_updateProfile;
    auto updating = useCase->call(std::move(params));
    const ApiResult<UserAccountEntity> result = co_await std::move(updating);
    if (!self || m_closed) {
        AppLogger::w(QStringLiteral("Response arrived after form was closed; UI update skipped"),
                     tag);
        co_return;
    }
    if (result.isSuccess()) {
        AppLogger::i(QStringLiteral("Update succeeded for userId=") + result.data().id, tag);
        // Built from m_state, not form, so field edits made while the request was pending are
        // kept.
        EditProfileState next = m_state;
        next.status = EditProfileStatus::Kind::Success;
        next.account = result.data();
        emitState(std::move(next));
        co_return;
    }
    applyFailure(result.failure());
}

void EditProfileCubit::applyFailure(const Failure& failure) {
    QStringList apiFields;
    // Collected only for the log line.
    for (const FieldError& error : failure.fieldErrors()) {
        apiFields << error.field;
    }
    AppLogger::w(QStringLiteral("Update failed; kind=") + failureKindName(failure.kind()) +
                     QStringLiteral(" status=") +
                     (failure.statusCode() ? QString::number(*failure.statusCode())
                                           : QStringLiteral("none")) +
                     QStringLiteral(" apiFields=") + apiFields.join(QLatin1Char(',')),
                 tag);
    QMap<QString, QString> mapped;
    bool unknownField = false;
    for (const FieldError& error : failure.fieldErrors()) {
        // An error with no messages is skipped entirely; each other error keeps only its first
        // message.
        if (error.messages.isEmpty()) {
            continue;
        }
        const auto it = apiFieldMap().constFind(error.field);
        if (it == apiFieldMap().constEnd()) {
            unknownField = true;
            continue;
        }
        mapped.insert(*it, error.messages.constFirst());
    }
    EditProfileState next = m_state;
    // Back to Editing, so the form can be submitted again.
    next.status = EditProfileStatus::Kind::Editing;
    next.fieldErrors = mapped;
    // No mapped field: the banner shows the failure's own kind and message. Mapped fields plus an
    // unmapped one: the message shows as badRequest so it is not lost. All fields mapped: there
    // are only field errors.
    if (mapped.isEmpty()) {
        next.generalError = EditProfileGeneralError{failure.kind(), failure.message()};
    } else if (unknownField) {
        next.generalError = EditProfileGeneralError{FailureKind::badRequest, failure.message()};
    } else {
        next.generalError.reset();
    }
    emitState(std::move(next));
}
